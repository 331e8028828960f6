// Raster strings, the one in-memory form of a picture for the printer: rows from the top,
// ceil(width / 8) bytes a row, leftmost dot in the most significant bit, 1 = printed dot.
// Conversions from monochrome BMP streams and ASCII art ("0"/"1" lines), and to ASCII art,
// column bands and monochrome BMP streams. Thread-safe: pure functions.
#pragma once

#include "common/byte_string.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mesaflux::posprinter {

// Errors of the picture conversions.
class EImage : public std::runtime_error {
public:
    explicit EImage(const std::string& msg) : std::runtime_error(msg) {}
};

// Largest side, in dots, of a picture built from ASCII art or an image file; raster
// commands carry each side in two bytes.
inline constexpr int kMaxLadoImagem = 65535;
// Largest raster built from ASCII art (a 576-dot picture about 230 000 dots high).
inline constexpr std::size_t kMaxBytesRaster = 16u << 20;

// "BM" at the start of `stream`; with `VerificarMono`, also 1 plane and 1 bit per pixel.
bool StreamEhBMP(std::string_view stream, bool VerificarMono);

// A whole monochrome BMP file to a raster. `AWidth` comes out as the width rounded up to a
// multiple of 8, `AHeight` as the height. With `Inverter` every byte is inverted (palette
// index 0 prints), and the last byte of a row whose width is not a multiple of 8 becomes
// 00. Raises EImage for a stream that is not a 1-bit BMP, a height or width of 0 or less,
// and for sizes in the header that the data does not hold.
ByteString BMPMonoStreamParaRasterStr(std::string_view stream, bool Inverter, int& AWidth, int& AHeight);

// The raster as lines of "0"/"1", 8 * ceil(AWidth / 8) characters each; with `Inverter`
// the bits are flipped first. A last incomplete row is dropped. EImage for AWidth < 1.
std::vector<std::string> RasterStrToAscII(std::string_view raster, int AWidth, bool Inverter);

// ASCII art to a raster: the width is the length of the second line, every line is cut
// or padded with "0" to whole bytes, "1" is a printed dot. No lines gives an empty raster
// and 0 x 0. EImage for a single line, and for a picture above kMaxLadoImagem dots a
// side or kMaxBytesRaster bytes.
ByteString AscIIParaRasterStr(const std::vector<std::string>& linhas, int& AWidth, int& AHeight);

// Column bands for ESC * images and legacy logos: bands of 8 * n dots, each holding, for
// every column from the left, n bytes from the top (top dot in the most significant bit).
// n of 0, below 0 or above the height becomes ceil(height / 8). EImage for AWidth < 1.
std::vector<ByteString> RasterStrParaColunas(std::string_view raster, int AWidth, int n);

// The raster as a whole monochrome BMP file (62-byte headers, palette black/white, rows
// bottom-up padded to 4 bytes). With `Inverter` a printed dot becomes index 0, black.
// EImage for AWidth < 1.
ByteString RasterStrParaBMPMono(std::string_view raster, int AWidth, bool Inverter);

}  // namespace mesaflux::posprinter
