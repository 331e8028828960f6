#include "posprinter/pos_buffer.h"

namespace mesaflux::posprinter {

void TPosBuffer::Add(std::string linha) {
    FLinhas.push_back(std::move(linha));
    Changed();
}

void TPosBuffer::Insert(std::size_t indice, std::string linha) {
    if (indice > FLinhas.size()) indice = FLinhas.size();
    FLinhas.insert(FLinhas.begin() + static_cast<std::ptrdiff_t>(indice), std::move(linha));
    Changed();
}

void TPosBuffer::Clear() {
    FLinhas.clear();
    Changed();
}

void TPosBuffer::SetText(std::string_view texto) {
    const std::size_t nul = texto.find('\0');
    if (nul != std::string_view::npos) texto = texto.substr(0, nul);
    FLinhas.clear();
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c != '\r' && c != '\n') continue;
        FLinhas.emplace_back(texto.substr(inicio, i - inicio));
        if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    // A final line break adds no empty line.
    if (inicio < texto.size()) FLinhas.emplace_back(texto.substr(inicio));
    Changed();
}

std::string TPosBuffer::Text() const {
    std::string texto;
    for (const auto& linha : FLinhas) {
        texto += linha;
        texto += "\r\n";
    }
    return texto;
}

void TPosBuffer::Assign(std::vector<std::string> linhas) {
    FLinhas = std::move(linhas);
    Changed();
}

void TPosBuffer::Changed() {
    if (FOnChange) FOnChange();
}

}  // namespace mesaflux::posprinter
