// Raw printer bytes travel in a std::string, unchanged; text is UTF-8 std::string.
// The alias keeps the two apart in signatures.
#pragma once

#include <initializer_list>
#include <string>

namespace mesaflux {

using ByteString = std::string;

// A byte string written out byte by byte: Bytes({0x1B, 0x40}).
inline ByteString Bytes(std::initializer_list<unsigned char> bytes) { return ByteString(bytes.begin(), bytes.end()); }

// Bit `n` of one byte of a printer's answer.
inline bool BitLigado(unsigned char b, int n) { return (b >> n) & 1; }

}  // namespace mesaflux
