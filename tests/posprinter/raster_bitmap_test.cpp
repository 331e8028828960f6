/*
 * Tests turning loaded images into a printer raster: BMP and PNG files are built in memory (a
 * hand-written 24-bit or 1-bit BMP, or a PNG from stb), loaded into a TBitmap with
 * CarregarBitmapStream or CarregarBitmap, then packed by BitmapParaRasterStr into rows of whole
 * bytes, one bit per pixel, with the leftmost pixel in the high bit. Expected rasters are compared
 * as full hex dumps. The cases cover the luminosity threshold and the Inverter flag, forced
 * inversion for monochrome files, and alpha laid over white paper. They also cover the EImage
 * messages for files that are missing, not images, oversized or cut, and empty or short pixel
 * buffers.
 */
#include "posprinter/raster_bitmap.h"
#include "support/hex_bytes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace mesaflux::posprinter;
using namespace std::string_literals;
using mesaflux::testing::TempDir;
using mesaflux::testing::WriteFile;

// Whole dumps: a difference anywhere shows.
std::string Hex(const std::string& s) { return mesaflux::testing::HexDump(s, s.size()); }

// Appends v as n little-endian bytes, so Le(s, 54, 4) adds 36 00 00 00; positions past the eighth
// are zero, which lets n = 16 write sixteen zero bytes.
void Le(std::string& s, std::int64_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>(i < 8 ? (static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF : 0);
}

// A 24-bit BMP file written by hand; `pixels` holds R, G, B per pixel, rows from the top.
std::string Bmp24(int w, int h, const std::vector<std::uint8_t>& pixels) {
    // Rows are padded to a multiple of four bytes: w = 10 has 30 bytes of colour, rounded up to
    // 32.
    const int passo = (w * 3 + 3) / 4 * 4;
    std::string dados;
    // BMP stores rows bottom-up, so the last row of `pixels` is written first.
    for (int y = h - 1; y >= 0; --y) {
        std::string linha;
        for (int x = 0; x < w; ++x) {
            const auto* p = &pixels[static_cast<std::size_t>((y * w + x) * 3)];
            // Each pixel is stored blue, green, red, the reverse of the input order.
            linha += static_cast<char>(p[2]);
            linha += static_cast<char>(p[1]);
            linha += static_cast<char>(p[0]);
        }
        linha.resize(static_cast<std::size_t>(passo), '\0');
        dados += linha;
    }
    // The 14-byte file header and 40-byte info header make the 54 bytes before the data: file
    // size, reserved, data offset, header size, width, height, one plane, 24 bits, no compression,
    // image size, then zeros for resolution and colour counts.
    std::string s = "BM";
    Le(s, 54 + static_cast<std::int64_t>(dados.size()), 4);
    Le(s, 0, 4);
    Le(s, 54, 4);
    Le(s, 40, 4);
    Le(s, w, 4);
    Le(s, h, 4);
    Le(s, 1, 2);
    Le(s, 24, 2);
    Le(s, 0, 4);
    Le(s, static_cast<std::int64_t>(dados.size()), 4);
    Le(s, 0, 16);
    return s + dados;
}

std::string Png(int w, int h, int canais, const std::vector<std::uint8_t>& pixels) {
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, w, h, canais, pixels.data(), w * canais);
    return out;
}

std::string Raster(const TBitmap& bmp, bool inverter, std::uint8_t limiar, int& w, int& h) {
    return BitmapParaRasterStr(bmp, inverter, limiar, w, h);
}

TEST(BitmapParaRasterStr, ThresholdsTheLuminosityOfEachPixel) {
    // 10 x 2: row 0 white, grey 127, grey 128, black, then white; row 1 colours.
    std::vector<std::uint8_t> px(10 * 2 * 3, 255);
    auto put = [&](int x, int y, int r, int g, int b) {
        auto* p = &px[static_cast<std::size_t>((y * 10 + x) * 3)];
        p[0] = static_cast<std::uint8_t>(r); p[1] = static_cast<std::uint8_t>(g); p[2] = static_cast<std::uint8_t>(b);
    };
    put(1, 0, 127, 127, 127);
    put(2, 0, 128, 128, 128);
    put(3, 0, 0, 0, 0);
    put(9, 0, 0, 0, 0);
    put(0, 1, 255, 0, 0);    // 76: dark
    put(1, 1, 0, 255, 0);    // 150: bright
    put(2, 1, 0, 0, 255);    // 28: dark
    put(3, 1, 255, 255, 0);  // 227: bright

    const TBitmap bmp = CarregarBitmapStream(Bmp24(10, 2, px));
    ASSERT_FALSE(bmp.Monocromatico());
    int w = 0, h = 0;
    // With Inverter, pixels at or below the threshold print: grey 127 and the blacks at x 3 and 9
    // give 0x50 0x40, and red and blue give 0xA0; 10 pixels take two bytes per row.
    EXPECT_EQ(Hex(Raster(bmp, true, 127, w, h)), Hex("\x50\x40\xA0\x00"s));
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 2);
    // Bright pixels print without Inverter; the bits past the width stay 0.
    EXPECT_EQ(Hex(Raster(bmp, false, 127, w, h)), Hex("\xAF\x80\x5F\xC0"s));
    // Threshold 128 adds grey 128 and turns 0x50 into 0x70, so a pixel equal to the threshold
    // counts as dark.
    EXPECT_EQ(Hex(Raster(bmp, true, 128, w, h)), Hex("\x70\x40\xA0\x00"s));
    // At 255 every pixel prints, yet the six bits past the width in each second byte stay clear,
    // giving 0xC0.
    EXPECT_EQ(Hex(Raster(bmp, true, 255, w, h)), Hex("\xFF\xC0\xFF\xC0"s));
}

TEST(BitmapParaRasterStr, MonochromeBmpIsAlwaysInverted) {
    // 8 x 1, palette index 0 (black) at the left half.
    std::string s = "BM";
    // Header of an 8 x 1 file with 1 bit per pixel: size 66, pixel data at 62 after an 8-byte
    // palette, and one row padded to 4 bytes.
    Le(s, 66, 4); Le(s, 0, 4); Le(s, 62, 4); Le(s, 40, 4); Le(s, 8, 4); Le(s, 1, 4);
    Le(s, 1, 2); Le(s, 1, 2); Le(s, 0, 4); Le(s, 4, 4); Le(s, 0, 16);
    // Palette entry 0 is black and entry 1 white; the data byte 0x0F puts index 0 on the four left
    // pixels.
    s += "\x00\x00\x00\x00\xFF\xFF\xFF\x00"s + "\x0F\x00\x00\x00"s;
    const TBitmap bmp = CarregarBitmapStream(s);
    ASSERT_TRUE(bmp.Monocromatico());
    EXPECT_EQ(bmp.Width, 8);
    int w = 0, h = 0;
    // Though Inverter is false, the black left half prints as 0xF0.
    EXPECT_EQ(Hex(BitmapParaRasterStr(bmp, false, 127, w, h)), Hex("\xF0"s));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 1);
}

TEST(CarregarBitmap, TransparentPixelsAreLaidOverPaper) {
    // RGBA: opaque black, transparent black, half-transparent black, opaque white.
    const std::vector<std::uint8_t> rgba = {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 128, 255, 255, 255, 255};
    TempDir dir;
    WriteFile(dir / "logo.png", Png(4, 1, 4, rgba));
    const TBitmap bmp = CarregarBitmap((dir / "logo.png").string());
    ASSERT_EQ(bmp.Pixels.size(), 12u);
    // Transparent black reads as white paper, 255, and half-transparent black as 127; only the
    // first channel of each pixel is checked.
    EXPECT_EQ(bmp.Pixels[3 * 1], 255);
    EXPECT_EQ(bmp.Pixels[3 * 2], 127);
    int w = 0, h = 0;
    // 0xA0 sets pixels 0 and 2: the opaque black and the grey 127, which is at the threshold.
    EXPECT_EQ(Hex(BitmapParaRasterStr(bmp, true, 127, w, h)), Hex("\xA0"s));
}

TEST(CarregarBitmap, RefusesWhatIsNoImageWithEImage) {
    TempDir dir;
    WriteFile(dir / "texto.png", "isto não é uma imagem");
    auto huge = Bmp24(1, 1, {0, 0, 0});
    auto lado = huge;
    lado.replace(18, 4, "\x71\x11\x01\x00"s);   // 70001 wide
    auto area = huge;
    area.replace(18, 8, "\x40\x9C\x00\x00\x40\x9C\x00\x00"s);  // 40000 x 40000
    std::vector<std::uint8_t> cinza(64 * 64 * 3);
    // Varied values give the PNG a body long enough that cutting it in half leaves its signature
    // but cuts into the image data, which is reported as a read error and not as an unknown
    // format.
    for (std::size_t i = 0; i < cinza.size(); ++i) cinza[i] = static_cast<std::uint8_t>(i * 7);
    const std::string png = Png(64, 64, 3, cinza);
    const std::string cortado = png.substr(0, png.size() / 2);
    WriteFile(dir / "lado.bmp", lado);
    WriteFile(dir / "area.bmp", area);
    WriteFile(dir / "cortado.png", cortado);
    // Each case pairs a path with a fragment the EImage message must contain: a missing file, a
    // directory, a device, plain text, a width of 70001, an area of 40000 x 40000 and a truncated
    // PNG.
    struct Caso { std::string arquivo, mensagem; } casos[] = {
        {(dir / "falta.bmp").string(), "Arquivo: " + (dir / "falta.bmp").string() + " não encontrado"},
        {dir.path().string(), "não é um arquivo de imagem"},
        {"/dev/zero", "não é um arquivo de imagem"},
        {(dir / "texto.png").string(), "Formato de imagem não reconhecido"},
        {(dir / "lado.bmp").string(), "Imagem muito grande (70001 x 1)"},
        {(dir / "area.bmp").string(), "Imagem muito grande (40000 x 40000)"},
        {(dir / "cortado.png").string(), "Erro ao ler a imagem"},
    };
    for (const auto& c : casos) {
        try {
            CarregarBitmap(c.arquivo);
            ADD_FAILURE() << c.arquivo << ": no error";
        } catch (const EImage& e) {
            EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << c.arquivo << ": " << e.what();
        }
    }
}

TEST(BitmapParaRasterStr, EmptyOrShortBitmaps) {
    int w = -1, h = -1;
    // An empty bitmap yields an empty raster and still resets w to 0.
    EXPECT_EQ(BitmapParaRasterStr(TBitmap{}, true, 127, w, h), "");
    EXPECT_EQ(w, 0);
    TBitmap curto;
    curto.Width = 4;
    curto.Height = 4;
    // Three bytes cover one pixel of the 16 the size promises, so the conversion throws EImage
    // instead of reading past the buffer.
    curto.Pixels.resize(3);
    EXPECT_THROW(BitmapParaRasterStr(curto, true, 127, w, h), EImage);
}

}  // namespace
