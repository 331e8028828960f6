// Code-page conversion of ticket text and printer bytes: the printer code pages 437, 850,
// 852, 860, Windows-1252 (the fixed "ANSI" page of this system) and UTF-8 (65001).
// Thread-safe: pure functions over read-only tables built once on first use.
#pragma once

#include "common/byte_string.h"

#include <string>
#include <string_view>

namespace mesaflux::common {

// Code page numbers as printers and their settings name them.
inline constexpr int kPagina437 = 437;
inline constexpr int kPagina850 = 850;
inline constexpr int kPagina852 = 852;
inline constexpr int kPagina860 = 860;
inline constexpr int kPaginaAnsi = 1252;
inline constexpr int kPaginaUtf8 = 65001;

// True for the numbers above.
bool PaginaCodigoSuportada(int pagina);

// Re-encodes `bytes` from `paginaOrigem` to `paginaDestino`. A character the target lacks
// becomes its plain letter when the target has that (e.g. "ő" -> "o"), else "?"; malformed
// UTF-8 input counts as one unknown character per byte. Equal pages return the bytes as
// they are. Throws std::invalid_argument for a page outside the supported list.
ByteString ConverterCodificacao(std::string_view bytes, int paginaDestino, int paginaOrigem);

// UTF-8 text to Windows-1252 bytes, with the same substitution as above.
ByteString TextoParaAnsi(std::string_view texto);

// Windows-1252 bytes to UTF-8 text; the five bytes 1252 leaves undefined (81, 8D, 8F, 90,
// 9D) become the control characters of the same number, so they survive a round trip.
std::string AnsiParaTexto(std::string_view bytes);

// UTF-8 text reduced to Windows-1252 and then re-encoded to `pagina`, in one pass:
// the same bytes as ConverterCodificacao(TextoParaAnsi(texto), pagina, kPaginaAnsi).
ByteString TextoParaPaginaCodigo(std::string_view texto, int pagina);

}  // namespace mesaflux::common
