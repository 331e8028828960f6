/*
 * Tests the text helpers: bracketed names for control bytes, accent removal down to printable
 * ASCII, line break normalisation, padding and centring by byte count, byte filters, little-endian
 * integers, and Base64 detection and decoding. Results are compared as hex dumps so that invisible
 * bytes show.
 */
#include "common/text_utils.h"
#include "support/hex_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace mesaflux::common;
using namespace std::string_literals;

// Whole dumps: a difference anywhere shows.
std::string Hex(const std::string& s) { return mesaflux::testing::HexDump(s, s.size()); }

TEST(TextoLegivel, NamesControlBytesAndNumbersTheRest) {
    EXPECT_EQ(TextoLegivel("\x1B" "E\x01" "A\r\n\xE7"), "[ESC]E[SOH]A[CR][LF][231]");
    // The `s` suffix keeps the leading NUL, where a plain char pointer would end the text.
    EXPECT_EQ(TextoLegivel("\x00\x02\x03\x05\x06\x08\x09\x0C\x11\x15\x1C\x1D"s),
              "[NUL][STX][ETX][ENQ][ACK][BS][TAB][FF][WAK][NAK][FS][GS]");
    // Control bytes with no name, DEL and high bytes are written as decimal numbers, while space
    // and '~' stay as they are.
    EXPECT_EQ(TextoLegivel("\x04\x10\x7F\x80 ~"), "[4][16][127][128] ~");
    EXPECT_EQ(TextoLegivel(""), "");
}

TEST(RemoverAcentos, LeavesOnlyPrintableAscii) {
    struct { const char* texto; std::string esperado; } casos[] = {
        {"Ação ÷ 2 €", "Acao / 2  "},
        {"ÀÉÎÕÜ àéîõü ÇçÑñ", "AEIOU aeiou CcNn"},
        {"Æ×ØÞß æøþÿ", "Ax0bB a0by"},
        {"Łódź", "Lodz"},              // best fit into 1252 first
        {"a\tb\x01" "c\x7F" "d", "a b c d"},
        {"a\bb\r\nc", "a\bb\r\nc"},
        {"º £ 日", "    ?"},            // º and £ are 1252 bytes below C0
    };
    for (const auto& c : casos) EXPECT_EQ(Hex(RemoverAcentos(c.texto)), Hex(c.esperado)) << c.texto;
}

TEST(TrocarQuebraLinha, NormalisesToTheNewBreak) {
    struct { std::string texto, quebra, esperado; } casos[] = {
        {"a\rb\r\nc", "\n", "a\nb\nc"},
        {"a\rb\r\nc", "\r\n", "a\r\nb\r\nc"},
        {"a\n\rb", "\r\n", "a\r\n\r\nb"},
        {"a\r\r\nb\n", "|", "a||b|"},
        {"\r\n", "\n", "\r\n"},          // blank text stays as it is
        {" \t\r\r ", "\n", " \t\r\r "},
        {"", "\n", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Hex(TrocarQuebraLinha(c.texto, c.quebra)), Hex(c.esperado)) << Hex(c.texto);
}

TEST(Padding, PadsOrKeepsTheStart) {
    // When the padding cannot split evenly, the extra goes to the right: 8 − 3 = 5 gives 2 on the
    // left and 3 on the right. Text that is too long is cut to its first 8 bytes.
    EXPECT_EQ(Centralizar("abc", 8, ' '), "  abc   ");
    EXPECT_EQ(Centralizar("abcdefghij", 8, ' '), "abcdefgh");
    EXPECT_EQ(Centralizar("ab", 8, '*'), "***ab***");
    EXPECT_EQ(Centralizar("", 3, '-'), "---");
    // Left padding also keeps the start when it cuts: 9 digits at width 7 keep the first 7, not
    // the last.
    EXPECT_EQ(CompletarEsquerda("123456789", 7, '0'), "1234567");
    EXPECT_EQ(CompletarEsquerda("42", 5, '0'), "00042");
    EXPECT_EQ(CompletarDireita("42", 5, '.'), "42...");
    EXPECT_EQ(CompletarDireita("abcdef", 3, ' '), "abc");
    EXPECT_EQ(CompletarDireita("abc", 3, ' '), "abc");
    // A zero or negative width gives an empty string.
    EXPECT_EQ(CompletarDireita("abc", 0, ' '), "");
    EXPECT_EQ(CompletarEsquerda("abc", -2, ' '), "");
    // Lengths count bytes: 850 text is one byte per character.
    EXPECT_EQ(Hex(CompletarDireita("\x87\xC6", 4, ' ')), Hex("\x87\xC6  "));
}

TEST(Filtros, KeepOnlyTheAllowedCharacters) {
    // Only ASCII digits count; a high byte is dropped like any letter.
    EXPECT_EQ(SomenteDigitos("78-9.12 a3\xB9"), "789123");
    EXPECT_EQ(SomenteDigitos("abc"), "");
    // Byte sets combine with '|', so a range plus a list of characters makes the hex digits.
    const ConjuntoBytes hexa = Conjunto('0', '9') | Conjunto("ABCDEF");
    EXPECT_EQ(SomenteCaracteres("12ab-CD:ef\xFF", hexa), "12CD");
    EXPECT_EQ(Hex(SomenteCaracteres("a\xE7" "b", Conjunto("\xE7"))), Hex("\xE7"));
    EXPECT_EQ(SomenteCaracteres("abc", ConjuntoBytes{}), "");
}

TEST(InteiroLE, LowByteFirst) {
    struct { std::int64_t v; int n; std::string esperado; } casos[] = {
        {300, 2, "\x2C\x01"s},
        {300, 4, "\x2C\x01\x00\x00"s},
        {65535, 2, "\xFF\xFF"s},
        {65536, 2, "\x00\x00"s},       // only the low bytes
        {7, 1, "\x07"s},
        {0x0102030405060708, 9, "\x08\x07\x06\x05\x04\x03\x02\x01\x00"s},
        {-1, 2, "\xFF\xFF"s},
        {300, 0, ""s},
    };
    for (const auto& c : casos) EXPECT_EQ(Hex(InteiroLE(c.v, c.n)), Hex(c.esperado)) << c.v << "," << c.n;
}

TEST(Base64, Detection) {
    struct { const char* texto; bool esperado; } casos[] = {
        {"abc", false}, {"abcd", true}, {"ab==", true}, {"a===", false}, {"====", false},
        {"", false}, {"Zm9vYmE=", true}, {"Zm9v YmE=", false}, {"Zm=v", false}, {"+/09", true},
    };
    for (const auto& c : casos) EXPECT_EQ(EhBase64(c.texto), c.esperado) << c.texto;

    // Unlike Base64, the empty string counts as binary; only '0' and '1' are allowed.
    EXPECT_TRUE(EhBinario(""));
    EXPECT_TRUE(EhBinario("0110"));
    EXPECT_FALSE(EhBinario("0120"));
    EXPECT_FALSE(EhBinario("01 1"));
}

TEST(Base64, DecodesSkippingForeignCharacters) {
    struct { const char* texto; std::string esperado; } casos[] = {
        {"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"}, {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"}, {"Zm9vYmFy", "foobar"},
        {"Zm9v\r\n Ym Fy", "foobar"},       // blanks inside are skipped
        {"Zm9vYmFyZ", "foobar"},            // one left-over character is dropped
        {"Zm9vYg", "foob"}, {"Zm9vYmE", "fooba"},
        {"/+8A", "\xFF\xEF\x00"s},
        {"Z=m=8", "fo"},
    };
    for (const auto& c : casos) EXPECT_EQ(Hex(DecodificarBase64(c.texto)), Hex(c.esperado)) << c.texto;
}

}  // namespace
