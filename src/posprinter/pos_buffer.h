// The line buffer of the printer component: a list of text lines that tells its owner
// after every change (the owner flushes it past a threshold). Not locked: used on the
// thread that drives the component.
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

    std::size_t Count() const { return FLinhas.size(); }
    bool Empty() const { return FLinhas.empty(); }
    const std::vector<std::string>& Linhas() const { return FLinhas; }
    const std::string& operator[](std::size_t i) const { return FLinhas[i]; }

    void Add(std::string linha);
    void Insert(std::size_t indice, std::string linha);
    void Clear();
    // Replaces the lines by `texto` split at CR LF, LF or CR; a final break adds no
    // empty line and a NUL ends the text. Notifies once.
    void SetText(std::string_view texto);
    // The lines, each followed by CR LF.
    std::string Text() const;
    // Replaces the lines by `linhas`; notifies once.
    void Assign(std::vector<std::string> linhas);

    // Runs after every change.
    void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }

private:
    void Changed();

    std::vector<std::string> FLinhas;
    TNotifyEvent FOnChange;
};

}  // namespace mesaflux::posprinter
