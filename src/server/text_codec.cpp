/*
 * Decodes percent escapes and Base64, encodes Base64 through libsodium, and rewrites byte strings
 * into valid UTF-8. PercentDecode passes its output to Utf8Repair, so escaped bytes that form
 * invalid UTF-8 are replaced too.
 */
#include "server/text_codec.h"

#include <sodium.h>

#include <cstdint>
#include <vector>

namespace mesaflux::server {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr const char* kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string PercentDecode(std::string_view s, bool plusIsBlank) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Both digit positions must lie inside s: "%41" gives 'A', while a trailing "%4" is copied
        // as it is.
        if (c == '%' && i + 2 < s.size()) {
            const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (plusIsBlank && c == '+') ? ' ' : c;
    }
    return Utf8Repair(out);
}

std::string Utf8Repair(std::string_view in) {
    // Most bodies are plain ASCII: copy them whole.
    size_t ascii = 0;
    while (ascii < in.size() && static_cast<unsigned char>(in[ascii]) < 0x80) ++ascii;
    if (ascii == in.size()) return std::string(in);
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const auto b0 = static_cast<unsigned char>(in[i]);
        if (b0 < 0x80) {
            out += static_cast<char>(b0);
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t min = 0, cp = 0;
        // The lead byte fixes the sequence length, its payload bits and the smallest code point
        // allowed at that length. Lead bytes 0x80 to 0xC1 and 0xF5 upward leave len at 0 and
        // become one replacement each.
        if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; cp = b0 & 0x1F; min = 0x80; }
        else if (b0 >= 0xE0 && b0 <= 0xEF) { len = 3; cp = b0 & 0x0F; min = 0x800; }
        else if (b0 >= 0xF0 && b0 <= 0xF4) { len = 4; cp = b0 & 0x07; min = 0x10000; }
        size_t k = 1;
        for (; len && k < len && i + k < in.size(); ++k) {
            const auto b = static_cast<unsigned char>(in[i + k]);
            if ((b & 0xC0) != 0x80) break;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Trace: C3 A9 gives cp 0xE9, which is at least 0x80, so it is copied. E0 80 80 gives 0,
        // below 0x800, and ED A0 80 gives a surrogate; each of these is replaced as a whole.
        if (len && k == len && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            out.append(in.substr(i, len));
            i += len;
        } else {
            // One replacement per maximal invalid prefix.
            out += kReplacement;
            // A sequence cut short by a non-continuation byte or by the end of input skips only
            // the bytes read, so E2 28 replaces E2 and keeps 28.
            i += (len && k > 1) ? k : 1;
        }
    }
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    // The encoded length includes the terminating NUL that sodium_bin2base64 writes, which the
    // string constructor below relies on.
    std::vector<char> buf(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL));
    sodium_bin2base64(buf.data(), buf.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    return std::string(buf.data());
}

bool Base64Decode(std::string_view text, std::string& out) {
    // Allows three bytes per four characters plus slack, so 8 characters give a 9-byte buffer,
    // trimmed to len afterwards.
    std::string bin(text.size() * 3 / 4 + 3, '\0');
    size_t len = 0;
    const char* end = nullptr;
    // end must reach the end of text, so trailing characters that are neither Base64 nor ignored
    // blanks fail instead of being dropped.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bin.data()), bin.size(), text.data(), text.size(),
                          " \t\r\n", &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        out.clear();
        return false;
    }
    bin.resize(len);
    out = std::move(bin);
    return true;
}

}  // namespace mesaflux::server
