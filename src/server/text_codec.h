// Small text codecs of the HTTP layer: percent-decoding, UTF-8 repair, Base64.
// Pure functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace mesaflux::server {

// Decodes %XX escapes (malformed ones stay as written); with `plusIsBlank` "+" becomes " ".
// The result is read as UTF-8 (invalid sequences become U+FFFD).
std::string PercentDecode(std::string_view s, bool plusIsBlank);

// Valid UTF-8 as is; every invalid byte sequence becomes U+FFFD.
std::string Utf8Repair(std::string_view bytes);

std::string Base64Encode(std::string_view bytes);
// Decodes standard Base64 (ignoring blanks and line breaks); nullopt-like empty on error.
bool Base64Decode(std::string_view text, std::string& out);

}  // namespace mesaflux::server
