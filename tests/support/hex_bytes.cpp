/*
 * Formats bytes as spaced hex pairs and builds gtest failures that show where two byte strings
 * first part, with hex and readable views of both sides.
 */
#include "support/hex_bytes.h"

#include "common/text_utils.h"

#include <cstdio>

namespace mesaflux::testing {

std::string HexDump(const ByteString& bytes, std::size_t limit) {
    std::string out;
    char hex[4];
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        // The buffer holds two hex digits and the terminator; the cast keeps bytes above 0x7F from
        // printing as sign-extended values.
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bytes[i]));
        if (i) out += ' ';
        out += hex;
    }
    // Example: 300 bytes with limit 256 give 256 pairs followed by " ... (300 bytes)".
    if (bytes.size() > limit) out += " ... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

::testing::AssertionResult SameBytes(const ByteString& expected, const ByteString& actual) {
    if (expected == actual) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    // The hex views start up to 16 bytes before the difference, so a difference at 40 shows both
    // sides from offset 24.
    const std::size_t from = at > 16 ? at - 16 : 0;
    return ::testing::AssertionFailure()
           << "bytes differ at offset " << at << " (expected " << expected.size() << " bytes, got " << actual.size()
           << ")\n  expected[" << from << "..]: " << HexDump(expected.substr(from), 64)
           << "\n  actual  [" << from << "..]: " << HexDump(actual.substr(from), 64)
           << "\n  expected: " << common::TextoLegivel(expected.substr(0, 200))
           << "\n  actual:   " << common::TextoLegivel(actual.substr(0, 200));
}

}  // namespace mesaflux::testing
