// Raw printer bytes travel in a std::string, unchanged; text is UTF-8 std::string.
// The alias keeps the two apart in signatures.
#pragma once

#include <string>

namespace mesaflux {

using ByteString = std::string;

}  // namespace mesaflux
