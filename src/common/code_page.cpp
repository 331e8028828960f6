/*
 * Converts text and printer bytes between UTF-8 and five single-byte pages, each held as a
 * PaginaSimples with a 256-entry decode table and a code-point-indexed encode table. Windows-1252
 * is built from a fixed table, and the four DOS pages are read byte by byte from iconv; each page
 * is built once, on its first request, in a function-local static. Text goes into a single-byte
 * page through LerUtf8 and PaginaSimples::Codificar, and single-byte bytes go to UTF-8 through the
 * decode table and GravarUtf8. Single-byte to single-byte conversion uses 256-byte bridge tables,
 * which PonteEntre builds for all pairs at once. Every public entry point returns pure-ASCII input
 * unchanged.
 */
#include "common/code_page.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace mesaflux::common {

namespace {

using namespace std::string_view_literals;

// Aproximado returns 0 for it, so Codificar turns it into '?' unless the target page encodes it
// itself.
constexpr char32_t kSubstituto = 0xFFFD;  // what an unknown or malformed character decodes to
// Marks a byte the iconv converter could not decode. Montar skips it, SimplesParaUtf8 writes '?'
// for it, and the bridge tables treat it as kSubstituto.
constexpr char32_t kIndefinido = 0xFFFFFFFF;

// Windows-1252 from 80 to 9F; A0..FF equal their code points. The undefined bytes keep
// their own number, as Windows itself decodes them.
constexpr char32_t kAnsi80a9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Plain letters of U+00C0..U+017F, for a target that lacks the accented one; '\0' = none.
constexpr std::string_view kLetrasLatinas =
    "AAAAAA\0CEEEEIIII"   // C0
    "DNOOOOO\0OUUUUY\0\0"  // D0
    "aaaaaa\0ceeeeiiii"    // E0
    "dnooooo\0ouuuuy\0y"   // F0
    "AaAaAaCcCcCcCcDd"     // 100
    "DdEeEeEeEeEeGgGg"     // 110
    "GgGgHhHhIiIiIiIi"     // 120
    "Ii\0\0JjKkkLlLlLlL"   // 130
    "lLlNnNnNnnNnOoOo"     // 140
    "Oo\0\0RrRrRrSsSsSs"   // 150
    "SsTtTtTtUuUuUuUu"     // 160
    "UuUuWwYyYZzZzZzs"sv;  // 170
// One entry per code point from U+00C0 to U+017F, 192 in all. A row of the wrong length would
// shift every later letter, and this assert catches that.
static_assert(kLetrasLatinas.size() == 0x180 - 0xC0);

// Returns the plain ASCII replacement for a character Codificar could not find, or 0 for none. The
// Latin range is read from kLetrasLatinas at offset c - 0xC0, where '\0' means no replacement; the
// switch maps a few spaces, quotes and dashes.
char32_t Aproximado(char32_t c) {
    if (c >= 0xC0 && c <= 0x17F) {
        const char l = kLetrasLatinas[c - 0xC0];
        return l ? static_cast<char32_t>(l) : 0;
    }
    switch (c) {
    case 0x00A0: return U' ';
    case 0x2018: case 0x2019: case 0x201A: case 0x2032: return U'\'';
    case 0x201C: case 0x201D: case 0x201E: case 0x2033: return U'"';
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212: return U'-';
    default: return 0;
    }
}

// One single-byte code page: byte -> code point, and code point -> byte (0 = absent,
// code points below 80 map to themselves in every supported page).
struct PaginaSimples {
    // Byte to code point for all 256 bytes, with kIndefinido where the page has no character.
    std::array<char32_t, 256> decodificar{};
    // Indexed by code point, up to the largest one the page decodes. Holds the byte for that code
    // point and 0 where there is none; it is filled only from bytes 80..FF.
    std::vector<std::uint8_t> codificar;

    // Must run after decodificar is filled. Sizes codificar to the largest code point plus one, so
    // a page whose highest character is U+2122 gets 0x2123 entries. It then records each byte
    // 80..FF; when two bytes decode to the same code point, the higher byte wins.
    void Montar() {
        char32_t maior = 0;
        for (char32_t c : decodificar)
            if (c != kIndefinido && c > maior) maior = c;
        codificar.assign(maior + 1, 0);
        for (int b = 0x80; b < 256; ++b)
            if (decodificar[b] != kIndefinido) codificar[decodificar[b]] = static_cast<std::uint8_t>(b);
    }

    // ASCII maps to itself without a table lookup. Returns -1 when the page lacks the code point,
    // including any code point past the table's end.
    int Procurar(char32_t c) const {
        if (c < 0x80) return static_cast<int>(c);
        if (c < codificar.size() && codificar[c] != 0) return codificar[c];
        return -1;
    }

    // Tries the exact character, then Aproximado's plain letter, and finally writes '?'.
    char Codificar(char32_t c) const {
        int b = Procurar(c);
        if (b < 0) {
            const char32_t alt = Aproximado(c);
            b = alt ? Procurar(alt) : -1;
        }
        return static_cast<char>(b < 0 ? '?' : b);
    }
};

// Bytes 80..9F come from kAnsi80a9F, and every other byte decodes to its own number.
PaginaSimples MontarAnsi() {
    PaginaSimples p;
    for (int b = 0; b < 256; ++b)
        p.decodificar[b] = (b >= 0x80 && b < 0xA0) ? kAnsi80a9F[b - 0x80] : static_cast<char32_t>(b);
    p.Montar();
    return p;
}

// The DOS pages come from the C library's converters, once per process.
PaginaSimples MontarPorIconv(const char* nome) {
    // Decodes from the named DOS page into 4-byte little-endian code points. The throw below
    // leaves the caller's static uninitialized, so the next request tries again.
    iconv_t cd = iconv_open("UTF-32LE", nome);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("Conversor de página de código indisponível: ") + nome);
    PaginaSimples p;
    for (int b = 0; b < 256; ++b) {
        char entrada = static_cast<char>(b);
        unsigned char saida[8] = {};
        char* pe = &entrada;
        char* ps = reinterpret_cast<char*>(saida);
        size_t ne = 1, ns = sizeof saida;
        // Resets the converter's shift state so each byte is decoded on its own.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Success means exactly one 4-byte code point came out of the 8-byte buffer (8 - 4 = 4
        // bytes left). A failure, or any other output length, marks the byte undefined.
        if (iconv(cd, &pe, &ne, &ps, &ns) == static_cast<size_t>(-1) || ns != 4) {
            p.decodificar[b] = kIndefinido;
            continue;
        }
        // Assembles the little-endian code point from its four bytes.
        p.decodificar[b] = static_cast<char32_t>(saida[0] | saida[1] << 8 | saida[2] << 16 | saida[3] << 24);
    }
    iconv_close(cd);
    p.Montar();
    return p;
}

const PaginaSimples& Ansi() {
    static const PaginaSimples p = MontarAnsi();
    return p;
}

// Null for any page without a table, UTF-8 included. Each DOS page is built only on its first
// request.
const PaginaSimples* Simples(int pagina) {
    switch (pagina) {
    case kPagina437: { static const PaginaSimples p = MontarPorIconv("IBM437"); return &p; }
    case kPagina850: { static const PaginaSimples p = MontarPorIconv("IBM850"); return &p; }
    case kPagina852: { static const PaginaSimples p = MontarPorIconv("IBM852"); return &p; }
    case kPagina860: { static const PaginaSimples p = MontarPorIconv("IBM860"); return &p; }
    case kPaginaAnsi: return &Ansi();
    default: return nullptr;
    }
}

// Decodes one UTF-8 character at `s[i]` and advances `i`; a malformed sequence yields
// kSubstituto and consumes one byte.
char32_t LerUtf8(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) { ++i; return b0; }
    int n;
    char32_t c, minimo;
    // Lead bytes C2..DF, E0..EF and F0..F4 start 2-, 3- and 4-byte sequences. Any other byte (C0,
    // C1, F5..FF or a stray continuation byte 80..BF) is malformed. minimo is the smallest code
    // point each length may hold.
    if (b0 >= 0xC2 && b0 <= 0xDF) { n = 1; c = b0 & 0x1F; minimo = 0x80; }
    else if (b0 >= 0xE0 && b0 <= 0xEF) { n = 2; c = b0 & 0x0F; minimo = 0x800; }
    else if (b0 >= 0xF0 && b0 <= 0xF4) { n = 3; c = b0 & 0x07; minimo = 0x10000; }
    else { ++i; return kSubstituto; }
    // The n continuation bytes must lie at s[i+1]..s[i+n], so a sequence cut off by the end of the
    // text is malformed.
    if (i + n >= s.size()) { ++i; return kSubstituto; }
    for (int k = 1; k <= n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) { ++i; return kSubstituto; }
        // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 gives 0, which is below 0x800), values above U+10FFFF and
    // UTF-16 surrogates.
    if (c < minimo || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) { ++i; return kSubstituto; }
    i += n + 1;
    return c;
}

// Writes c as 1 to 4 UTF-8 bytes, chosen by its size.
void GravarUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Null stands for UTF-8. Any other page must have a table, or std::invalid_argument is thrown.
const PaginaSimples* Validar(int pagina) {
    if (pagina == kPaginaUtf8) return nullptr;
    if (const PaginaSimples* p = Simples(pagina)) return p;
    throw std::invalid_argument("Página de código não suportada: " + std::to_string(pagina));
}

// Order of the pages in the bridge tables. kNumSimples must equal the number of elements.
constexpr int kSimples[] = {kPagina437, kPagina850, kPagina852, kPagina860, kPaginaAnsi};
constexpr int kNumSimples = 5;

// Position of a page in kSimples, or -1 when it is not a single-byte page.
int Indice(int pagina) {
    for (int i = 0; i < kNumSimples; ++i)
        if (kSimples[i] == pagina) return i;
    return -1;
}

// Byte-to-byte tables between every two single-byte pages, built once.
using Ponte = std::array<char, 256>;
// Both pages must be single-byte pages from kSimples. The first call builds all 25 tables, and
// with them every DOS page. Table a*5+b maps a byte of page a to page b by decoding it and
// re-encoding with Codificar, so a character the target lacks gets the same plain letter or '?'
// that text would.
const Ponte& PonteEntre(int de, int para) {
    static const std::vector<Ponte> pontes = [] {
        std::vector<Ponte> r(kNumSimples * kNumSimples);
        for (int a = 0; a < kNumSimples; ++a)
            for (int b = 0; b < kNumSimples; ++b) {
                const PaginaSimples& pa = *Simples(kSimples[a]);
                const PaginaSimples& pb = *Simples(kSimples[b]);
                for (int x = 0; x < 256; ++x) {
                    const char32_t c = pa.decodificar[x];
                    r[a * kNumSimples + b][x] = pb.Codificar(c == kIndefinido ? kSubstituto : c);
                }
            }
        return r;
    }();
    return pontes[static_cast<std::size_t>(Indice(de) * kNumSimples + Indice(para))];
}

bool SoAscii(std::string_view s) {
    for (char ch : s)
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    return true;
}

// UTF-8 text to a single-byte page: one byte per character, so never longer than the text.
ByteString Utf8ParaSimples(std::string_view texto, const PaginaSimples& destino) {
    // Sized for the worst case of one output byte per input byte, then cut to what was written.
    ByteString out(texto.size(), '\0');
    char* o = out.data();
    for (size_t i = 0; i < texto.size();) {
        const char ch = texto[i];
        // ASCII bytes pass as they are. Every other byte goes through LerUtf8, which advances i by
        // the sequence length, or by one byte when the sequence is malformed.
        if (static_cast<unsigned char>(ch) < 0x80) {
            *o++ = ch;
            ++i;
        } else {
            *o++ = destino.Codificar(LerUtf8(texto, i));
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

ByteString SimplesParaUtf8(std::string_view bytes, const PaginaSimples& origem) {
    ByteString out;
    // An estimate for mostly ASCII input; a single byte can take up to 3 UTF-8 bytes.
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char b : bytes) {
        const char32_t c = origem.decodificar[static_cast<unsigned char>(b)];
        GravarUtf8(out, c == kIndefinido ? U'?' : c);
    }
    return out;
}

}  // namespace

bool PaginaCodigoSuportada(int pagina) { return pagina == kPaginaUtf8 || Indice(pagina) >= 0; }

// Both pages are checked before any shortcut, so an unsupported number throws even for equal pages
// or ASCII input.
ByteString ConverterCodificacao(std::string_view bytes, int paginaDestino, int paginaOrigem) {
    const PaginaSimples* destino = Validar(paginaDestino);
    const PaginaSimples* origem = Validar(paginaOrigem);
    // Every supported page is ASCII below 80.
    if (paginaDestino == paginaOrigem || SoAscii(bytes)) return ByteString(bytes);
    // Only one side can be UTF-8 here, since two UTF-8 pages are equal and were returned above.
    if (!origem) return Utf8ParaSimples(bytes, *destino);
    if (!destino) return SimplesParaUtf8(bytes, *origem);
    const Ponte& ponte = PonteEntre(paginaOrigem, paginaDestino);
    ByteString out(bytes.size(), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = ponte[static_cast<unsigned char>(bytes[i])];
    return out;
}

ByteString TextoParaAnsi(std::string_view texto) {
    if (SoAscii(texto)) return ByteString(texto);
    return Utf8ParaSimples(texto, Ansi());
}

std::string AnsiParaTexto(std::string_view bytes) {
    if (SoAscii(bytes)) return std::string(bytes);
    return SimplesParaUtf8(bytes, Ansi());
}

// Reduces through Windows-1252 first, so a character the target page has still becomes its plain
// letter or '?' when 1252 lacks it. A UTF-8 target gets that reduced text back as UTF-8.
ByteString TextoParaPaginaCodigo(std::string_view texto, int pagina) {
    const PaginaSimples* destino = Validar(pagina);
    if (SoAscii(texto)) return ByteString(texto);
    ByteString ansi = Utf8ParaSimples(texto, Ansi());
    if (!destino) return SimplesParaUtf8(ansi, Ansi());
    if (pagina == kPaginaAnsi) return ansi;
    const Ponte& ponte = PonteEntre(kPaginaAnsi, pagina);
    for (char& b : ansi) b = ponte[static_cast<unsigned char>(b)];
    return ansi;
}

}  // namespace mesaflux::common
