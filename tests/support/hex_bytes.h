// Byte comparison for tests: a mismatch shows both sides in hex and in readable form,
// with the offset of the first difference.
#pragma once

#include "common/byte_string.h"

#include <gtest/gtest.h>

#include <string>

namespace mesaflux::testing {

// "1B 40 41 0A".
std::string HexDump(const ByteString& bytes, std::size_t limit = 256);

// EXPECT_TRUE(SameBytes(expected, actual));
::testing::AssertionResult SameBytes(const ByteString& expected, const ByteString& actual);

}  // namespace mesaflux::testing
