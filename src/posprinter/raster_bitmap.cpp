/*
 * Loads pictures into TBitmap and thresholds them into raster strings. A 1-bit BMP is kept whole,
 * with its width and height copied from the header and checked later by the monochrome reader.
 * Other formats are size-checked from their header and decoded by stb_image to RGBA. They are then
 * flattened to RGB laid over white. BitmapParaRasterStr sends kept BMPs to
 * BMPMonoStreamParaRasterStr and packs the other pictures by luminosity, eight pixels per byte.
 */
#include "posprinter/raster_bitmap.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace mesaflux::posprinter {

namespace fs = std::filesystem;

namespace {

std::string Motivo() {
    const char* m = stbi_failure_reason();
    // stb_image may report no reason, so a null pointer becomes "desconhecido".
    return m ? m : "desconhecido";
}

}  // namespace

TBitmap CarregarBitmapStream(std::string_view dados) {
    TBitmap bmp;
    if (StreamEhBMP(dados, true)) {
        // 1-bit pictures keep their own bytes; the monochrome reader checks them.
        bmp.BMPMono = ByteString(dados);
        // With fewer than 26 bytes, width and height stay 0. Otherwise each is read little-endian
        // from offsets 18 and 22, from the high byte down, without validation here.
        if (dados.size() >= 26) {
            for (int i = 3; i >= 0; --i) {
                bmp.Width = static_cast<int>((static_cast<unsigned>(bmp.Width) << 8) |
                                             static_cast<unsigned char>(dados[18 + i]));
                bmp.Height = static_cast<int>((static_cast<unsigned>(bmp.Height) << 8) |
                                              static_cast<unsigned char>(dados[22 + i]));
            }
        }
        return bmp;
    }
    // The limit also keeps the size within the int that stb_image takes below.
    if (dados.size() > kMaxBytesArquivoImagem) throw EImage("Imagem muito grande");

    const auto* bytes = reinterpret_cast<const stbi_uc*>(dados.data());
    const int tamanho = static_cast<int>(dados.size());
    int w = 0, h = 0, canais = 0;
    // Check the size before decoding, so a header that lies cannot claim the memory.
    if (!stbi_info_from_memory(bytes, tamanho, &w, &h, &canais))
        throw EImage("Formato de imagem não reconhecido (" + Motivo() + ")");
    // The product is taken in 64 bits so that two sides of up to 65535 cannot overflow. For
    // example, 8000 x 5000 = 40 000 000 exceeds the 33 554 432-pixel limit.
    if (w <= 0 || h <= 0 || w > kMaxLadoImagem || h > kMaxLadoImagem ||
        static_cast<std::int64_t>(w) * h > kMaxPixelsImagem)
        throw EImage("Imagem muito grande (" + std::to_string(w) + " x " + std::to_string(h) + ")");

    // Asking for 4 channels gives RGBA whatever the source has, and the unique_ptr frees the
    // buffer on every exit path.
    std::unique_ptr<stbi_uc, void (*)(void*)> rgba(stbi_load_from_memory(bytes, tamanho, &w, &h, &canais, 4),
                                                   &stbi_image_free);
    if (!rgba) throw EImage("Erro ao ler a imagem (" + Motivo() + ")");

    bmp.Width = w;
    bmp.Height = h;
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    bmp.Pixels.resize(pixels * 3);
    const stbi_uc* in = rgba.get();
    std::uint8_t* out = bmp.Pixels.data();
    for (std::size_t i = 0; i < pixels; ++i, in += 4, out += 3) {
        const unsigned a = in[3];
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t>(a == 255 ? in[c] : (in[c] * a + 255 * (255 - a) + 127) / 255);
    }
    return bmp;
}

TBitmap CarregarBitmap(const std::string& ArquivoImagem) {
    std::error_code ec;
    const fs::path caminho(ArquivoImagem);
    // With the error_code overloads, a filesystem failure makes exists return false and is
    // reported as not found instead of throwing.
    if (!fs::exists(caminho, ec)) throw EImage("Arquivo: " + ArquivoImagem + " não encontrado");
    if (!fs::is_regular_file(caminho, ec))
        throw EImage("Arquivo: " + ArquivoImagem + " não é um arquivo de imagem");
    const auto tamanho = fs::file_size(caminho, ec);
    // A failed file_size sets ec and is reported with the same too-large message.
    if (ec || tamanho > kMaxBytesArquivoImagem)
        throw EImage("Arquivo: " + ArquivoImagem + " muito grande para uma imagem");

    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw EImage("Arquivo: " + ArquivoImagem + " não pode ser lido");
    ByteString dados(static_cast<std::size_t>(tamanho), '\0');
    f.read(dados.data(), static_cast<std::streamsize>(dados.size()));
    // Keeps only the bytes actually read, in case the file is shorter than its earlier size.
    dados.resize(static_cast<std::size_t>(f.gcount()));
    return CarregarBitmapStream(dados);
}

ByteString BitmapParaRasterStr(const TBitmap& bitmap, bool Inverter, std::uint8_t Limiar, int& AWidth,
                               int& AHeight) {
    if (bitmap.Monocromatico()) return BMPMonoStreamParaRasterStr(bitmap.BMPMono, true, AWidth, AHeight);

    AWidth = bitmap.Width;
    AHeight = bitmap.Height;
    // A picture with no pixels gives an empty raster, with its own sides still returned in AWidth
    // and AHeight.
    if (bitmap.Width <= 0 || bitmap.Height <= 0) return {};
    const auto w = static_cast<std::size_t>(bitmap.Width);
    const auto h = static_cast<std::size_t>(bitmap.Height);
    if (bitmap.Pixels.size() < w * h * 3) throw EImage("Bitmap sem os pixels da sua largura e altura");

    // floor((30 R + 59 G + 11 B) / 100) > Limiar, without the division.
    const unsigned claro = 100u * (Limiar + 1u);
    const unsigned imprime = Inverter ? 0u : 1u;  // the bit a bright pixel gets
    const std::size_t b = (w + 7) / 8;
    ByteString raster(b * h, '\0');
    const std::uint8_t* px = bitmap.Pixels.data();
    for (std::size_t y = 0; y < h; ++y) {
        char* linha = raster.data() + y * b;
        for (std::size_t x0 = 0; x0 < w; x0 += 8) {
            const std::size_t fim = std::min(w, x0 + 8);
            unsigned v = 0;
            // px runs straight through the rows, since Pixels holds exactly w * 3 bytes per row,
            // top row first.
            for (std::size_t x = x0; x < fim; ++x, px += 3) {
                const unsigned lum = 30u * px[0] + 59u * px[1] + 11u * px[2];
                v = (v << 1) | ((lum >= claro) ? imprime : 1u - imprime);
            }
            // A partial last group is shifted so its first pixel sits in the top bit. With a width
            // of 12, the second group's 4 bits move left by 4.
            v <<= 8 - (fim - x0);
            linha[x0 / 8] = static_cast<char>(v);
        }
    }
    return raster;
}

}  // namespace mesaflux::posprinter
