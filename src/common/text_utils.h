// Small text and byte helpers shared by the printer engine, the images and the device:
// readable form of printer bytes, accent removal, line breaks, padding, filters, integer
// fields, Base64. Thread-safe: pure functions, no state.
#pragma once

#include "common/byte_string.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace mesaflux::common {

// Readable form of bytes for trace logs: control bytes by name ("[ESC]", "[LF]"), 20..7E as
// themselves, any other byte as its decimal value in brackets ("[231]").
std::string TextoLegivel(std::string_view bytes);

// UTF-8 text reduced to plain ASCII: accented letters lose their accents (through
// Windows-1252), and every character that is then not BS, LF, CR or 20..7E becomes a space.
std::string RemoverAcentos(std::string_view texto);

// CR LF and lone CR become LF, then every LF becomes `novaQuebra` (unless it is "\n").
// A text made only of blanks and control characters is returned unchanged.
std::string TrocarQuebraLinha(std::string_view texto, std::string_view novaQuebra);

// Fixed-width padding; lengths count bytes, as the tag processor pads text that is already
// in the printer's single-byte code page. A text of `largura` or more keeps its first
// `largura` bytes.
std::string CompletarDireita(std::string_view texto, int largura, char preenchimento = ' ');
std::string CompletarEsquerda(std::string_view texto, int largura, char preenchimento = ' ');
// An odd remainder goes to the right.
std::string Centralizar(std::string_view texto, int largura, char preenchimento = ' ');

// The digits "0".."9" of the text, in order.
std::string SomenteDigitos(std::string_view texto);

// A set of byte values for SomenteCaracteres.
using ConjuntoBytes = std::bitset<256>;
// The set of the bytes of `caracteres`, and of the inclusive range [de, ate].
ConjuntoBytes Conjunto(std::string_view caracteres);
ConjuntoBytes Conjunto(unsigned char de, unsigned char ate);
// The bytes of the text that are in the set, in order.
std::string SomenteCaracteres(std::string_view texto, const ConjuntoBytes& permitidos);

// The `n` low bytes of `v`, least significant first (300, 2 -> 2C 01). Values outside
// 0..256^n-1 keep only their low bytes; n <= 0 gives an empty string.
ByteString InteiroLE(std::int64_t v, int n);

// True for a non-empty text whose length is a multiple of 4, made of A-Z, a-z, 0-9, "+",
// "/" and at most two trailing "=".
bool EhBase64(std::string_view texto);
// True when every character is "0" or "1" (also for an empty text).
bool EhBinario(std::string_view texto);
// Standard Base64 decoding that skips every character outside the alphabet ("=" included);
// two left-over characters give one byte, three give two, one is dropped.
ByteString DecodificarBase64(std::string_view texto);

}  // namespace mesaflux::common
