/*
 * Stores the lines as one string, FTexto, plus FFins, the end offset of each line, so line i spans
 * FFins[i-1] (or 0) to FFins[i]. Every mutator rebuilds or shifts these offsets and then calls
 * Changed, which runs the owner's handler once per call.
 */
#include "posprinter/pos_buffer.h"

namespace mesaflux::posprinter {

std::vector<std::string> TPosBuffer::Linhas() const {
    std::vector<std::string> linhas;
    linhas.reserve(Count());
    for (std::size_t i = 0; i < Count(); ++i) linhas.emplace_back((*this)[i]);
    return linhas;
}

// The new line's end offset is the new total length.
void TPosBuffer::Add(std::string_view linha) {
    FTexto.append(linha);
    FFins.push_back(FTexto.size());
    Changed();
}

void TPosBuffer::Insert(std::size_t indice, std::string_view linha) {
    // An index past the end appends.
    if (indice > Count()) indice = Count();
    const std::size_t pos = indice == 0 ? 0 : FFins[indice - 1];
    FTexto.insert(pos, linha);
    FFins.insert(FFins.begin() + static_cast<std::ptrdiff_t>(indice), pos);
    // Shifts the new line's end and every later end by the inserted length. With "ab","cd" (FFins
    // {2,4}), Insert(1,"x") makes FTexto "abxcd" and FFins {2,2,4} and then {2,3,5}.
    for (std::size_t i = indice; i < FFins.size(); ++i) FFins[i] += linha.size();
    Changed();
}

void TPosBuffer::Clear() {
    FTexto.clear();
    FFins.clear();
    Changed();
}

void TPosBuffer::SetText(std::string_view texto) {
    const std::size_t nul = texto.find('\0');
    if (nul != std::string_view::npos) texto = texto.substr(0, nul);
    FTexto.clear();
    FFins.clear();
    FTexto.reserve(texto.size());
    std::size_t inicio = 0;
    // The fast path runs only when the text has no CR. The loop below then takes whatever follows
    // the last LF, and it takes the whole text when a CR is present.
    if (texto.find('\r') == std::string_view::npos) {
        // The common case, LF breaks alone: jump from break to break.
        for (std::size_t i; (i = texto.find('\n', inicio)) != std::string_view::npos; inicio = i + 1) {
            FTexto.append(texto.substr(inicio, i - inicio));
            FFins.push_back(FTexto.size());
        }
    }
    for (std::size_t i = inicio; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c != '\r' && c != '\n') continue;
        FTexto.append(texto.substr(inicio, i - inicio));
        FFins.push_back(FTexto.size());
        // CR LF ends one line, and a lone CR or LF each end a line: "a\r\nb\rc\n" gives a, b, c,
        // and "a\n\nb" gives a, an empty line, b.
        if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    // A final line break adds no empty line.
    if (inicio < texto.size()) {
        FTexto.append(texto.substr(inicio));
        FFins.push_back(FTexto.size());
    }
    Changed();
}

std::string TPosBuffer::Text() const {
    std::string texto;
    // An empty buffer gives an empty string.
    texto.reserve(FTexto.size() + 2 * Count());
    for (std::size_t i = 0; i < Count(); ++i) {
        texto += (*this)[i];
        texto += "\r\n";
    }
    return texto;
}

void TPosBuffer::Assign(const std::vector<std::string>& linhas) {
    FTexto.clear();
    FFins.clear();
    for (const auto& linha : linhas) {
        FTexto += linha;
        FFins.push_back(FTexto.size());
    }
    Changed();
}

void TPosBuffer::Changed() {
    // With no handler set, nothing runs.
    if (FOnChange) FOnChange();
}

}  // namespace mesaflux::posprinter
