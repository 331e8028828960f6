/*
 * Stateless text and byte helpers: a bracketed readable form of printer bytes, accent removal
 * through Windows-1252, line-break rewriting, fixed-width padding, byte filters, little-endian
 * integer fields, and a Base64 check and decoder. The two Base64 functions share one alphabet
 * table built at compile time.
 */
#include "common/text_utils.h"

#include "common/code_page.h"

#include <algorithm>

namespace mesaflux::common {

namespace {

// Names for the control bytes logged by name. Any other byte returns null and is written as its
// decimal value.
const char* NomeControle(unsigned char b) {
    switch (b) {
    case 0x00: return "[NUL]";
    case 0x01: return "[SOH]";
    case 0x02: return "[STX]";
    case 0x03: return "[ETX]";
    case 0x05: return "[ENQ]";
    case 0x06: return "[ACK]";
    case 0x08: return "[BS]";
    case 0x09: return "[TAB]";
    case 0x0A: return "[LF]";
    case 0x0C: return "[FF]";
    case 0x0D: return "[CR]";
    case 0x11: return "[WAK]";
    case 0x15: return "[NAK]";
    case 0x1B: return "[ESC]";
    case 0x1C: return "[FS]";
    case 0x1D: return "[GS]";
    default: return nullptr;
    }
}

// Plain letters for the Windows-1252 bytes C0..FF.
constexpr char kSemAcento[65] =
    "AAAAAAACEEEEIIII"
    "DNOOOOOx0UUUUYbB"
    "aaaaaaaceeeeiiii"
    "onooooo/0uuuuyby";

// Marks a character outside the Base64 alphabet, '=' included.
constexpr int kDecodBase64Invalido = -1;

// Filled at compile time: A-Z give 0..25, a-z 26..51, 0-9 52..61, '+' 62 and '/' 63.
struct TabelaBase64 {
    int valor[256];
    constexpr TabelaBase64() : valor() {
        for (int& v : valor) v = kDecodBase64Invalido;
        for (int i = 0; i < 26; ++i) {
            valor['A' + i] = i;
            valor['a' + i] = 26 + i;
        }
        for (int i = 0; i < 10; ++i) valor['0' + i] = 52 + i;
        valor[static_cast<unsigned char>('+')] = 62;
        valor[static_cast<unsigned char>('/')] = 63;
    }
};
constexpr TabelaBase64 kBase64;

}  // namespace

// Example: 1B 40 E7 0A gives "[ESC]@[231][LF]".
std::string TextoLegivel(std::string_view bytes) {
    std::string out;
    // Reserves two output bytes per input byte; a named control takes up to five.
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (const char* nome = NomeControle(b)) {
            out += nome;
        } else if (b >= 0x20 && b <= 0x7E) {
            out += ch;
        } else {
            out += '[';
            out += std::to_string(b);
            out += ']';
        }
    }
    return out;
}

std::string RemoverAcentos(std::string_view texto) {
    // A character that Windows-1252 lacks already arrives here as its plain letter or '?'.
    std::string out = TextoParaAnsi(texto);
    for (char& ch : out) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes C0..FF are replaced from kSemAcento. Bytes 80..BF and the other controls, TAB
        // included, become spaces.
        if (b >= 0xC0) ch = kSemAcento[b - 0xC0];
        else if (!(b == 0x08 || b == 0x0A || b == 0x0D || (b >= 0x20 && b <= 0x7E))) ch = ' ';
    }
    return out;
}

std::string TrocarQuebraLinha(std::string_view texto, std::string_view novaQuebra) {
    // An empty text also counts as blanks only and comes back empty.
    const bool soBrancos = std::all_of(texto.begin(), texto.end(),
                                       [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
    if (soBrancos) return std::string(texto);
    std::string out;
    out.reserve(texto.size() + texto.size() / 8);
    for (size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\r' || c == '\n') {
            // CR LF is read as one break, so "a\r\nb\rc" with "\r\n" gives "a\r\nb\r\nc".
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
            out += novaQuebra;
        } else {
            out += c;
        }
    }
    return out;
}

std::string CompletarDireita(std::string_view texto, int largura, char preenchimento) {
    // A negative width counts as zero, which gives an empty result.
    const size_t w = static_cast<size_t>(std::max(largura, 0));
    if (texto.size() >= w) return std::string(texto.substr(0, w));
    std::string out(texto);
    out.append(w - texto.size(), preenchimento);
    return out;
}

std::string CompletarEsquerda(std::string_view texto, int largura, char preenchimento) {
    const size_t w = static_cast<size_t>(std::max(largura, 0));
    if (texto.size() >= w) return std::string(texto.substr(0, w));
    std::string out(w - texto.size(), preenchimento);
    out += texto;
    return out;
}

std::string Centralizar(std::string_view texto, int largura, char preenchimento) {
    const size_t w = static_cast<size_t>(std::max(largura, 0));
    if (texto.size() >= w) return std::string(texto.substr(0, w));
    // Example: "ab" in a width of 5 gets one fill on the left and two on the right, giving " ab
    // ".
    const size_t esquerda = (w - texto.size()) / 2;
    std::string out(esquerda, preenchimento);
    out += texto;
    out.append(w - out.size(), preenchimento);
    return out;
}

std::string SomenteDigitos(std::string_view texto) {
    std::string out;
    for (char c : texto)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

ConjuntoBytes Conjunto(std::string_view caracteres) {
    ConjuntoBytes s;
    for (char c : caracteres) s.set(static_cast<unsigned char>(c));
    return s;
}

ConjuntoBytes Conjunto(unsigned char de, unsigned char ate) {
    ConjuntoBytes s;
    // The loop runs over an int, so an upper bound of 255 ends it instead of wrapping. When de is
    // above ate the set is empty.
    for (int b = de; b <= ate; ++b) s.set(static_cast<size_t>(b));
    return s;
}

std::string SomenteCaracteres(std::string_view texto, const ConjuntoBytes& permitidos) {
    std::string out;
    for (char c : texto)
        if (permitidos.test(static_cast<unsigned char>(c))) out += c;
    return out;
}

ByteString InteiroLE(std::int64_t v, int n) {
    ByteString out;
    if (n <= 0) return out;
    out.reserve(static_cast<size_t>(n));
    // A negative value gives its two's complement bytes (-1, 2 -> FF FF). Bytes past the eighth
    // are always 00.
    auto u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < n; ++i) {
        out += static_cast<char>(i < 8 ? (u >> (8 * i)) & 0xFF : 0);
    }
    return out;
}

bool EhBase64(std::string_view texto) {
    if (texto.empty() || texto.size() % 4 != 0) return false;
    size_t fim = texto.size();
    // Strips up to two '='. Any other '=' fails the alphabet check below.
    for (int k = 0; k < 2 && fim > 0 && texto[fim - 1] == '='; ++k) --fim;
    return std::all_of(texto.begin(), texto.begin() + static_cast<std::ptrdiff_t>(fim), [](char c) {
        return kBase64.valor[static_cast<unsigned char>(c)] != kDecodBase64Invalido;
    });
}

bool EhBinario(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(), [](char c) { return c == '0' || c == '1'; });
}

ByteString DecodificarBase64(std::string_view texto) {
    ByteString out;
    out.reserve(texto.size() / 4 * 3 + 2);
    std::uint32_t acumulado = 0;
    int quantos = 0;
    for (char c : texto) {
        const int v = kBase64.valor[static_cast<unsigned char>(c)];
        // Skipping invalid characters also drops '=' padding and line breaks, so only the count of
        // real alphabet characters decides the tail.
        if (v == kDecodBase64Invalido) continue;
        acumulado = (acumulado << 6) | static_cast<std::uint32_t>(v);
        if (++quantos == 4) {
            out += static_cast<char>((acumulado >> 16) & 0xFF);
            out += static_cast<char>((acumulado >> 8) & 0xFF);
            out += static_cast<char>(acumulado & 0xFF);
            acumulado = 0;
            quantos = 0;
        }
    }
    // Example: "TWE" leaves three characters with acumulado 79236, which gives bytes 77 and 97,
    // "Ma". A single left-over character holds only 6 bits and is dropped.
    if (quantos == 2) {
        out += static_cast<char>((acumulado >> 4) & 0xFF);
    } else if (quantos == 3) {
        out += static_cast<char>((acumulado >> 10) & 0xFF);
        out += static_cast<char>((acumulado >> 2) & 0xFF);
    }
    return out;
}

}  // namespace mesaflux::common
