/*
 * Tests the code page conversions: ConverterCodificacao from UTF-8 and from the ANSI page,
 * unchanged ASCII and same-page input, one '?' per bad UTF-8 byte, and refusal of unsupported
 * pages. It also tests the lossless ANSI round trip and that TextoParaPaginaCodigo equals a
 * reduction to ANSI followed by conversion. Expected bytes are compared as full hex dumps.
 */
#include "common/code_page.h"
#include "support/hex_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

using namespace mesaflux::common;

// Whole dumps: a difference anywhere shows.
std::string Hex(const std::string& s) { return mesaflux::testing::HexDump(s, s.size()); }

// A macro rather than a function, so the caller's `<<` message attaches to the EXPECT_EQ and the
// failure reports the test's own line.
#define EXPECT_BYTES(actual, expected) \
    EXPECT_EQ(Hex(actual), Hex(expected))

struct Caso {
    int pagina;
    const char* texto;   // UTF-8
    const char* bytes;   // expected in `pagina`
};

TEST(ConverterCodificacao, FromUtf8ToEachPrinterPage) {
    // Each case gives the target page, the UTF-8 text and the bytes expected in that page; 65001,
    // the UTF-8 code page, expects the text unchanged.
    const Caso casos[] = {
        {850, "ç", "\x87"},
        {850, "Ação à vista: R$ 5,00 nº 3", "A\x87\xC6o \x85 vista: R$ 5,00 n\xA7 3"},
        {850, "ÉÍÓÚ", "\x90\xD6\xE0\xE9"},
        {437, "ç é ñ", "\x87 \x82 \xA4"},
        {437, "ã õ", "a o"},               // missing accented letter -> plain letter
        {437, "€ 日", "? ?"},               // nothing similar -> "?"
        {860, "ã õ Ã Õ ç", "\x84 \x94 \x8E \x99 \x87"},
        {852, "ő č Ł", "\x8B \x9F \x9D"},
        {852, "ã", "a"},
        {1252, "€ Š ‰ “x”", "\x80 \x8A \x89 \x93x\x94"},
        {1252, "ő Ł ć", "o L c"},
        {65001, "Ação", "Ação"},
    };
    for (const auto& c : casos)
        EXPECT_BYTES(ConverterCodificacao(c.texto, c.pagina, kPaginaUtf8), c.bytes)
            << c.pagina << " " << c.texto;
}

TEST(ConverterCodificacao, FromAnsiAsTheEngineCallsIt) {
    // The engine reduces text to Windows-1252 and re-encodes from there.
    EXPECT_BYTES(ConverterCodificacao("\xE7", 850, kPaginaAnsi), "\x87");
    // One call can mix characters that have a match, characters with none that become '?', and
    // ones replaced by a near plain character.
    EXPECT_BYTES(ConverterCodificacao("Pre\xE7o \x80 \x91x\x92", 850, kPaginaAnsi), "Pre\x87o ? 'x'");
    EXPECT_BYTES(ConverterCodificacao("\xE7\x87", kPaginaUtf8, kPaginaAnsi), "ç‡");
    EXPECT_BYTES(ConverterCodificacao("\x8A", 852, kPaginaAnsi), "\xE6");  // Š
    // Conversion also runs in the other direction, from a printer page back to ANSI.
    EXPECT_BYTES(ConverterCodificacao("\x87\xC6", kPaginaAnsi, 850), "\xE7\xE3");
}

TEST(ConverterCodificacao, AsciiAndSamePageStayUnchanged) {
    // The string is built with an explicit length so the embedded NUL is kept; control bytes, NUL
    // and DEL must pass through every page unchanged.
    const std::string ascii = std::string("\x1B" "E\x01 abc\r\n\x00\x7F", 10);
    for (int p : {437, 850, 852, 860, 1252, 65001})
        EXPECT_BYTES(ConverterCodificacao(ascii, p, kPaginaAnsi), ascii) << p;
    // When the source and destination pages are the same, the bytes come back as given, even those
    // above 0x7F.
    EXPECT_BYTES(ConverterCodificacao("\x87\xFF", 850, 850), "\x87\xFF");
}

TEST(ConverterCodificacao, MalformedUtf8CountsOneUnknownCharacterPerByte) {
    EXPECT_BYTES(ConverterCodificacao("a\xC3", 850, kPaginaUtf8), "a?");
    EXPECT_BYTES(ConverterCodificacao("\xC3(", 850, kPaginaUtf8), "?(");
    EXPECT_BYTES(ConverterCodificacao("\xC0\xAF", 850, kPaginaUtf8), "??");      // overlong "/"
    EXPECT_BYTES(ConverterCodificacao("\xED\xA0\x80", 850, kPaginaUtf8), "???");  // surrogate
    // UTF-8 to UTF-8 is not checked: a truncated sequence comes back as it was.
    EXPECT_BYTES(ConverterCodificacao("\xE2\x82", kPaginaUtf8, kPaginaUtf8), "\xE2\x82");
}

TEST(ConverterCodificacao, RefusesUnknownPages) {
    // An unknown page is refused whether it is the destination (0) or the source (1250).
    EXPECT_THROW(ConverterCodificacao("a", 0, kPaginaAnsi), std::invalid_argument);
    EXPECT_THROW(ConverterCodificacao("a", 850, 1250), std::invalid_argument);
    EXPECT_TRUE(PaginaCodigoSuportada(860));
    EXPECT_FALSE(PaginaCodigoSuportada(0));
}

TEST(Ansi, EveryByteSurvivesARoundTripThroughText) {
    std::string todos;
    // Covers all 256 byte values; AnsiParaTexto followed by TextoParaAnsi must give every one of
    // them back.
    for (int b = 0; b < 256; ++b) todos += static_cast<char>(b);
    const std::string texto = AnsiParaTexto(todos);
    EXPECT_BYTES(TextoParaAnsi(texto), todos);
    EXPECT_EQ(AnsiParaTexto("\x80\xE7\x9F"), "€çŸ");
}

TEST(TextoParaPaginaCodigo, EqualsReductionToAnsiThenConversion) {
    const char* textos[] = {"Ação ÷ 2 €", "ő č Ł ñ", "αβγ ─ ░", "“aspas” – traço", "\xC3(", ""};
    for (int p : {437, 850, 852, 860, 1252, 65001})
        for (const char* t : textos)
            EXPECT_BYTES(TextoParaPaginaCodigo(t, p), ConverterCodificacao(TextoParaAnsi(t), p, kPaginaAnsi))
                << p << " " << t;
    // 852 has "ő" but the text is reduced to 1252 first.
    EXPECT_BYTES(TextoParaPaginaCodigo("ő", 852), "o");
}

}  // namespace
