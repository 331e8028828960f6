// The line buffer of the printer component: a list of text lines that tells its owner
// after every change (the owner flushes it past a threshold). The lines live in one block
// of text, so filling and clearing it for every job does not allocate once warmed up.
// Not locked: used on the thread that drives the component.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mesaflux::posprinter {

class TPosBuffer {
public:
    using TNotifyEvent = std::function<void()>;

    std::size_t Count() const { return FFins.size(); }
    bool Empty() const { return FFins.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t inicio = i == 0 ? 0 : FFins[i - 1];
        return std::string_view(FTexto).substr(inicio, FFins[i] - inicio);
    }
    // Total length of the lines, without line breaks.
    std::size_t Tamanho() const { return FTexto.size(); }
    // A copy of the lines.
    std::vector<std::string> Linhas() const;

    void Add(std::string_view linha);
    void Insert(std::size_t indice, std::string_view linha);
    void Clear();
    // Replaces the lines by `texto` split at CR LF, LF or CR; a final break adds no
    // empty line and a NUL ends the text. Notifies once.
    void SetText(std::string_view texto);
    // The lines, each followed by CR LF.
    std::string Text() const;
    // Replaces the lines by `linhas`; notifies once.
    void Assign(const std::vector<std::string>& linhas);

    // Runs after every change.
    void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }

private:
    void Changed();

    std::string FTexto;             // the lines back to back
    std::vector<std::size_t> FFins;  // end offset of each line in FTexto
    TNotifyEvent FOnChange;
};

}  // namespace mesaflux::posprinter
