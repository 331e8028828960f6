/*
 * Tests the conversions between 1-bit BMP streams, packed rasters, ASCII art and column bands.
 * Streams come from BmpMono, which writes the header, a two-entry palette and bottom-up padded
 * rows by hand, with fields each test may override; Trocar patches one 32-bit field afterwards.
 * BMPMonoStreamParaRasterStr reads a stream into rows of whole bytes, StreamEhBMP checks the
 * signature, and RasterStrToAscII and AscIIParaRasterStr go between rows and '0'/'1' lines.
 * RasterStrParaColunas cuts a raster into bands of vertical columns, and RasterStrParaBMPMono
 * writes a stream that reads back. Each kind of bad input must raise EImage with a recognisable
 * message.
 */
#include "posprinter/raster.h"
#include "support/hex_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace mesaflux::posprinter;
using namespace std::string_literals;
using mesaflux::ByteString;

// Whole dumps: a difference anywhere shows.
std::string Hex(const std::string& s) { return mesaflux::testing::HexDump(s, s.size()); }

// Appends v as n little-endian bytes; positions past the eighth are zero.
void Le(std::string& s, std::int64_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>(i < 8 ? (static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF : 0);
}

// A 1-bit BMP file written by hand: rows given from the top, stored bottom-up and padded.
struct BmpMono {
    int largura;
    std::vector<std::string> linhas;  // top first, ceil(largura/8) bytes each
    std::int64_t alturaCampo = -1;    // -1: the number of rows
    std::int64_t tamanhoCampo = -1;   // -1: the real pixel data size
    // Offset of the pixel data: 62 = 14 file header + 40 info header + 8 palette bytes.
    std::int64_t inicioCampo = 62;
    // Bits per pixel written to the header; any value but 1 makes the stream not monochrome.
    int bits = 1;

    std::string Gerar() const {
        // Rows are padded to whole 32-bit words: width 10 needs 2 bytes and is stored in 4, width
        // 40 needs 5 and takes 8.
        const std::size_t passo = 4 * ((static_cast<std::size_t>(largura) + 31) / 32);
        std::string dados;
        // Rows are given top first but stored bottom-up, so they are written in reverse.
        for (auto it = linhas.rbegin(); it != linhas.rend(); ++it) {
            std::string l = *it;
            l.resize(passo, '\0');
            dados += l;
        }
        std::string s = "BM";
        // The file size field is always computed from the real data, whatever the overridden
        // fields claim.
        Le(s, 62 + static_cast<std::int64_t>(dados.size()), 4);
        Le(s, 0, 4);
        Le(s, inicioCampo, 4);
        Le(s, 40, 4);
        Le(s, largura, 4);
        // Height and image size fall back to the real row count and data size unless a test set
        // them.
        Le(s, alturaCampo == -1 ? static_cast<std::int64_t>(linhas.size()) : alturaCampo, 4);
        Le(s, 1, 2);
        Le(s, bits, 2);
        Le(s, 0, 4);
        Le(s, tamanhoCampo == -1 ? static_cast<std::int64_t>(dados.size()) : tamanhoCampo, 4);
        // The two resolutions, two colours used and zero important colours close the 40-byte info
        // header.
        Le(s, 0, 4);
        Le(s, 0, 4);
        Le(s, 2, 4);
        Le(s, 0, 4);
        // Palette: index 0 black, index 1 white.
        s += "\x00\x00\x00\x00\xFF\xFF\xFF\x00"s;
        return s + dados;
    }
};

// The stream with a 32-bit field replaced.
std::string Trocar(std::string s, std::size_t pos, std::int64_t v) {
    // Overwrites the four bytes at pos; the cases below use offset 18, the width field, and 34,
    // the image size field.
    std::string campo;
    Le(campo, v, 4);
    return s.replace(pos, 4, campo);
}

TEST(BMPMonoStreamParaRasterStr, ReadsRowsTopFirstAndDropsPartialBytesWhenInverting) {
    const BmpMono bmp{10, {"\x0F\xFF"s, "\xF0\x3F"s}};
    int w = 0, h = 0;
    // Width 10 takes 2 bytes per row; with Inverter the whole first byte is flipped, while the
    // partial second byte comes out 0x00 for both 0xFF and 0x3F, and w reports the 16 bits of
    // whole bytes.
    EXPECT_EQ(Hex(BMPMonoStreamParaRasterStr(bmp.Gerar(), true, w, h)), Hex("\xF0\x00\x0F\x00"s));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 2);
    // Without Inverter the bytes pass through unchanged, padding bits included.
    EXPECT_EQ(Hex(BMPMonoStreamParaRasterStr(bmp.Gerar(), false, w, h)), Hex("\x0F\xFF\xF0\x3F"s));

    const BmpMono inteiro{16, {"\x0F\xF0"s}};
    // At width 16 both bytes are whole, so both are flipped.
    EXPECT_EQ(Hex(BMPMonoStreamParaRasterStr(inteiro.Gerar(), true, w, h)), Hex("\xF0\x0F"s));
}

TEST(BMPMonoStreamParaRasterStr, ImageSizeZeroMeansTheRestOfTheStream) {
    BmpMono bmp{8, {"\x01"s, "\x02"s, "\x03"s}};
    // An image size of 0 makes the reader take everything from the data offset to the end: three
    // 4-byte rows give three output rows.
    bmp.tamanhoCampo = 0;
    int w = 0, h = 0;
    EXPECT_EQ(Hex(BMPMonoStreamParaRasterStr(bmp.Gerar(), false, w, h)), Hex("\x01\x02\x03"s));
    EXPECT_EQ(h, 3);
}

TEST(BMPMonoStreamParaRasterStr, RefusesBadStreamsWithClearErrors) {
    // Builds a valid 8 x 2 stream after letting the case change its fields.
    auto com = [](auto ajuste) {
        BmpMono b{8, {"\x01"s, "\x02"s}};
        ajuste(b);
        return b.Gerar();
    };
    // Each case gives a name, a stream and a fragment the EImage message must contain. For
    // example, 'size < rows' has width 16, a padded row of 4 bytes, against an image size of 1.
    // 'height > data' claims 3 rows of 4 bytes while only 2 are written. 'width past data' sets
    // width 4000, which is a 500-byte row against 8 bytes of data.
    struct Caso { std::string nome, stream, mensagem; } casos[] = {
        {"empty", "", "Imagem não é BMP Monocromática"},
        {"not BM", "PNG\x01\x02"s, "Imagem não é BMP Monocromática"},
        {"8 bits", com([](BmpMono& b) { b.bits = 8; }), "Imagem não é BMP Monocromática"},
        {"header cut", com([](BmpMono&) {}).substr(0, 34), "Erro de leitura"},
        {"height 0", com([](BmpMono& b) { b.alturaCampo = 0; }), "Altura do Bitmap [0] inválida"},
        {"top-down", com([](BmpMono& b) { b.alturaCampo = -2; }), "Altura do Bitmap [-2] inválida"},
        {"width 0", com([](BmpMono& b) { b.largura = 0; }), "Largura do Bitmap [0] inválida"},
        {"width <0", com([](BmpMono& b) { b.largura = -8; }), "Largura do Bitmap [-8] inválida"},
        {"size > data", com([](BmpMono& b) { b.tamanhoCampo = 4000; }), "Erro de leitura"},
        {"size < rows", com([](BmpMono& b) { b.largura = 16; b.tamanhoCampo = 1; }),
         "Tamanho da imagem do Bitmap [1] inválido"},
        {"height > data", com([](BmpMono& b) { b.alturaCampo = 3; b.tamanhoCampo = 12; }), "Erro de leitura"},
        {"huge height", com([](BmpMono& b) { b.alturaCampo = 0x7FFFFFFF; b.tamanhoCampo = 0; }),
         "Tamanho da imagem do Bitmap"},
        {"offset past end", com([](BmpMono& b) { b.inicioCampo = 0xFFFFFFFF; }), "Erro de leitura"},
        {"width past data", Trocar(com([](BmpMono&) {}), 18, 4000), "Tamanho da imagem"},
        {"width past end", Trocar(Trocar(com([](BmpMono&) {}), 18, 4000), 34, 0), "Tamanho da imagem"},
        {"width 2^31-1", Trocar(com([](BmpMono&) {}), 18, 0x7FFFFFFF), "Largura do Bitmap"},
    };
    for (const auto& c : casos) {
        int w = 0, h = 0;
        try {
            BMPMonoStreamParaRasterStr(c.stream, true, w, h);
            ADD_FAILURE() << c.nome << ": no error";
        } catch (const EImage& e) {
            EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << c.nome << ": " << e.what();
        }
    }
}

TEST(StreamEhBMP, ChecksSignatureAndOptionallyOneBitPerPixel) {
    BmpMono oito{8, {"\x01"s}};
    oito.bits = 8;
    // An 8-bit file fails only when one bit per pixel is demanded.
    EXPECT_FALSE(StreamEhBMP(oito.Gerar(), true));
    EXPECT_TRUE(StreamEhBMP(oito.Gerar(), false));
    EXPECT_TRUE(StreamEhBMP(BmpMono{8, {"\x01"s}}.Gerar(), true));
    // The two bytes "BM" pass the signature check alone but fail when the bit depth must also be
    // read.
    EXPECT_TRUE(StreamEhBMP("BM", false));
    EXPECT_FALSE(StreamEhBMP("BM", true));
    // A single byte is too short for the signature.
    EXPECT_FALSE(StreamEhBMP("B", false));
}

TEST(RasterStrToAscII, OneLinePerRowOfWholeBytes) {
    // Width 16 is two bytes per row, and the inversion flag flips every digit.
    EXPECT_EQ(RasterStrToAscII("\x80\x01"s, 16, false), std::vector<std::string>{"1000000000000001"});
    EXPECT_EQ(RasterStrToAscII("\x80\x01"s, 16, true), std::vector<std::string>{"0111111111111110"});
    // Width 3 still takes a whole byte per row, so each line shows all 8 digits.
    EXPECT_EQ(RasterStrToAscII("\xA0\x40\xFF"s, 3, false), (std::vector<std::string>{"10100000", "01000000", "11111111"}));
    // Three bytes at two per row leave a partial row, which is not output.
    EXPECT_EQ(RasterStrToAscII("\x01\x02\x03"s, 16, false), std::vector<std::string>{"0000000100000010"});  // rest dropped
    try {
        RasterStrToAscII("\x01"s, 0, false);
        ADD_FAILURE();
    } catch (const EImage& e) {
        EXPECT_STREQ(e.what(), "RasterStrToAscII: AWidth é obrigatório");
    }
}

TEST(AscIIParaRasterStr, WidthOfTheSecondLine) {
    // The width comes from the second line and is rounded up to whole bytes. {"1", "101"} is 3
    // wide, one byte per row, giving 0x80 then 0xA0. Longer lines are cut, so "1111111111" at
    // width 1 gives 0xFF, and any character but '1' is a clear bit, so "x1" gives 0x40. An empty
    // second line gives width 0 and no bytes, while h still counts every line.
    struct Caso { std::vector<std::string> linhas; std::string raster; int w, h; } casos[] = {
        {{"11111111", "11111111"}, "\xFF\xFF"s, 8, 2},
        {{"1", "101"}, "\x80\xA0"s, 3, 2},
        {{"1111111111", "1", "x1"}, "\xFF\x80\x40"s, 1, 3},  // cut to whole bytes
        {{"", "100000001", "1"}, "\x00\x00\x80\x80\x80\x00"s, 9, 3},
        {{"1", ""}, "", 0, 2},
        {{}, "", 0, 0},
    };
    for (const auto& c : casos) {
        int w = -1, h = -1;
        EXPECT_EQ(Hex(AscIIParaRasterStr(c.linhas, w, h)), Hex(c.raster));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST(AscIIParaRasterStr, RefusesOneLineAndOversizedArt) {
    int w = 0, h = 0;
    EXPECT_THROW(AscIIParaRasterStr({"0101"}, w, h), EImage);
    // A second line of kMaxLadoImagem + 1 characters exceeds the side limit.
    EXPECT_THROW(AscIIParaRasterStr({"1", std::string(kMaxLadoImagem + 1, '1')}, w, h), EImage);
    // Short input lines must not buy a huge raster.
    std::vector<std::string> muitas(20000, "");
    // 60000 wide by 20000 rows is refused even though the input holds little more than one long
    // line.
    muitas[1] = std::string(60000, '1');
    EXPECT_THROW(AscIIParaRasterStr(muitas, w, h), EImage);
}

TEST(RasterStrParaColunas, CutsBandsOfColumns) {
    auto raster = [](int largura, int altura, std::vector<std::pair<int, int>> pontos) {
        // Bytes per row of the test raster; each point is a (row, column) pair, and column 0 of
        // each byte is its high bit.
        const int b = (largura + 7) / 8;
        std::string r(static_cast<std::size_t>(b * altura), '\0');
        for (auto [linha, coluna] : pontos)
            r[static_cast<std::size_t>(linha * b + coluna / 8)] |= static_cast<char>(0x80 >> (coluna % 8));
        return r;
    };
    // With 3 bytes per column each band is 24 rows tall and lists its columns left to right, 3
    // bytes each, top byte first, top row in the high bit. So row 9 of column 7 is byte 7*3+1, bit
    // 0x40, and row 23 of column 3 is byte 3*3+2, bit 0x01.
    auto bandas = RasterStrParaColunas(raster(8, 24, {{0, 0}, {9, 7}, {23, 3}}), 8, 3);
    ASSERT_EQ(bandas.size(), 1u);
    std::string esperado(24, '\0');
    esperado[0] = '\x80';
    esperado[7 * 3 + 1] = '\x40';
    esperado[3 * 3 + 2] = '\x01';
    EXPECT_EQ(Hex(bandas[0]), Hex(esperado));

    // 25 rows need two bands; the second has row 24 as its top row and zeros below it.
    bandas = RasterStrParaColunas(raster(8, 25, {{24, 2}}), 8, 3);
    ASSERT_EQ(bandas.size(), 2u);
    EXPECT_EQ(Hex(bandas[0]), Hex(std::string(24, '\0')));
    std::string segunda(24, '\0');
    segunda[2 * 3] = '\x80';
    EXPECT_EQ(Hex(bandas[1]), Hex(segunda));

    // A byte count of 0 gives one band of the whole height: 16 rows make 2 bytes per column, 20
    // bytes for 10 columns.
    bandas = RasterStrParaColunas(raster(10, 16, {{15, 9}, {8, 0}}), 10, 0);
    ASSERT_EQ(bandas.size(), 1u);
    std::string alta(20, '\0');
    alta[9 * 2 + 1] = '\x01';
    alta[0 * 2 + 1] = '\x80';
    EXPECT_EQ(Hex(bandas[0]), Hex(alta));

    EXPECT_TRUE(RasterStrParaColunas("", 8, 3).empty());
    // Width 0 is refused even when data is present.
    EXPECT_THROW(RasterStrParaColunas("\x01"s, 0, 3), EImage);
}

TEST(RasterStrParaBMPMono, WritesAMonochromeBitmapThatReadsBack) {
    // Expected stream: size 66, data offset 62, 8 x 1, one plane, 1 bit, image size 4, two palette
    // colours (black then white), and the row 0xA5 padded to 4 bytes.
    const std::string s = RasterStrParaBMPMono("\xA5"s, 8, false);
    std::string esperado = "BM"s + "\x42\x00\x00\x00"s + "\x00\x00\x00\x00"s + "\x3E\x00\x00\x00"s +
                           "\x28\x00\x00\x00"s + "\x08\x00\x00\x00"s + "\x01\x00\x00\x00"s + "\x01\x00\x01\x00"s +
                           "\x00\x00\x00\x00"s + "\x04\x00\x00\x00"s + std::string(8, '\0') +
                           "\x02\x00\x00\x00"s + "\x00\x00\x00\x00"s + "\x00\x00\x00\x00\xFF\xFF\xFF\x00"s +
                           "\xA5\x00\x00\x00"s;
    EXPECT_EQ(Hex(s), Hex(esperado));
    EXPECT_EQ(s.size(), 66u);

    // Inverted out and inverted back in gives the raster again; rows stay in order.
    const std::string raster = "\x80\x01\x00\x00\xFF\x7E"s;  // 16 x 3
    int w = 0, h = 0;
    // Six bytes at 16 pixels, two bytes per row, make 3 rows.
    EXPECT_EQ(Hex(BMPMonoStreamParaRasterStr(RasterStrParaBMPMono(raster, 16, true), true, w, h)), Hex(raster));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 3);
    // Width 12 without inversion keeps even the 4 bits past the width (0x10 and 0x20) through the
    // round trip.
    EXPECT_EQ(Hex(BMPMonoStreamParaRasterStr(RasterStrParaBMPMono("\x80\x10\x01\x20"s, 12, false), false, w, h)),
              Hex("\x80\x10\x01\x20"s));
    EXPECT_THROW(RasterStrParaBMPMono("\x01"s, 0, true), EImage);
}

}  // namespace
