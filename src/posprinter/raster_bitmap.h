// Pictures loaded from image files (PNG, JPEG, GIF, BMP, ...) and their conversion to a
// raster string through a luminosity threshold; 1-bit BMP files keep their own bytes and
// go through the monochrome BMP reader. Thread-safe: pure functions.
#pragma once

#include "common/byte_string.h"
#include "posprinter/raster.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mesaflux::posprinter {

// Largest picture decoded from an image file, in pixels, and largest file read.
inline constexpr std::int64_t kMaxPixelsImagem = std::int64_t{1} << 25;
inline constexpr std::size_t kMaxBytesArquivoImagem = 64u << 20;

// A decoded picture.
struct TBitmap {
    int Width = 0;
    int Height = 0;
    // Red, green, blue per pixel, rows from the top (empty for a 1-bit BMP).
    std::vector<std::uint8_t> Pixels;
    // The whole file, when the picture is a 1-bit BMP.
    ByteString BMPMono;

    bool Monocromatico() const { return !BMPMono.empty(); }
};

// Decodes image file bytes. Transparent pixels are laid over white paper. Raises EImage
// for data that is no known image or a picture above kMaxLadoImagem pixels a side or
// kMaxPixelsImagem pixels.
TBitmap CarregarBitmapStream(std::string_view dados);

// Loads a regular file with CarregarBitmapStream. Raises EImage "Arquivo: <name> não
// encontrado" for a missing file, and EImage for anything else that is no readable image
// file of at most kMaxBytesArquivoImagem bytes (folders, devices, ...).
TBitmap CarregarBitmap(const std::string& ArquivoImagem);

// The picture as a raster string. A 1-bit BMP goes through BMPMonoStreamParaRasterStr,
// always inverted. Any other picture keeps its width; a pixel whose luminosity
// floor(0.3 R + 0.59 G + 0.11 B) is above `Limiar` is bright; with `Inverter` the dark
// pixels print, without it the bright ones.
ByteString BitmapParaRasterStr(const TBitmap& bitmap, bool Inverter, std::uint8_t Limiar, int& AWidth,
                               int& AHeight);

}  // namespace mesaflux::posprinter
