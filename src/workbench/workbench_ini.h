// The workbench's settings file: sections [PosPrinter], [Barras], [QRCode], [Logo] and
// [Gaveta] of the program's INI file, written as "Key=Value" lines in a fixed key order,
// truth values as 1 or 0. Every other section and key of the file is kept as it is.
// Not locked: the workbench calls it under its job lock. Writes replace the file at once
// (written beside it, then renamed), so a reader never sees half a file.
#pragma once

#include "workbench/workbench_controls.h"

#include <string>

namespace mesaflux::workbench {

class TArquivoConfiguracoes {
public:
    explicit TArquivoConfiguracoes(std::string arquivo);

    const std::string& Arquivo() const { return FArquivo; }

    // The values of the file, key by key; a missing key, a number that is not one, or a
    // missing or unreadable file gives the value of `padroes`. Numbers are given as
    // stored (bounds are the controls' business); truth values are any non-zero number.
    TConfiguracoesBancada Ler(const TConfiguracoesBancada& padroes) const;

    // Writes every key from `valores` in the table's order. Texts lose their control
    // characters, so a value can never start a line of its own. Raises
    // std::runtime_error("Unable to write to " + path) when the file cannot be written.
    void Gravar(const TConfiguracoesBancada& valores) const;

private:
    std::string FArquivo;
};

}  // namespace mesaflux::workbench
