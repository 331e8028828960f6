// Checks shared by the commands that drive a printer.
#pragma once

#include "posprinter/pos_printer_types.h"

#include <string>

namespace mesaflux::app {

// CLI11 validator of --model: empty when the name is a printer model.
inline std::string ValidarModelo(const std::string& nome) {
    return posprinter::ModeloPorNome(nome) ? std::string() : "unknown printer model: " + nome;
}

// Help text of --model: every model name, the default first.
inline std::string AjudaModelo() {
    std::string r = "Printer model by name (letter case ignored): ppEscPosEpson (default)";
    for (int m = posprinter::ppTexto; m <= posprinter::ppEscPosStar; ++m)
        if (m != posprinter::ppEscPosEpson)
            r += ", " + std::string(posprinter::NomeModelo(static_cast<posprinter::TPosPrinterModelo>(m)));
    return r + ". A USB port sets the model its library names";
}

// Help text of the vendor library ports.
inline constexpr const char* kAjudaPortaUSB =
    ", USB, DLL or USB:<BRAND> (ELGIN, EPSON: the maker's library in the program's folder)";

}  // namespace mesaflux::app
