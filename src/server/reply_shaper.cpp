#include "server/reply_shaper.h"

#include "server/text_codec.h"

#include <zlib.h>

#include <cctype>
#include <cstdint>
#include <stdexcept>

namespace mesaflux::server {
namespace {

// True when both braces, or both brackets, occur anywhere and in any order, so "a}b{" counts; text
// that passes this loose test is never escaped or quoted.
bool LooksLikeJson(const std::string& s) {
    const bool braces = s.find('{') != std::string::npos && s.find('}') != std::string::npos;
    const bool brackets = s.find('[') != std::string::npos && s.find(']') != std::string::npos;
    return braces || brackets;
}

void AppendHex4(std::string& out, uint32_t unit) {
    static const char* digits = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 0xF];
}

// Decodes one UTF-8 character at `i` (input is valid UTF-8 here); advances `i`.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    // The length comes from the lead byte; a sequence that would run past the end falls back to
    // one byte, so the reads below stay inside the string.
    if (i + static_cast<size_t>(len) > s.size()) len = 1;
    uint32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    // Each following byte adds six payload bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
    i += static_cast<size_t>(len);
    return cp;
}

}  // namespace

std::string EscapeDataValue(const std::string& value) {
    if (LooksLikeJson(value)) return value;
    std::string out;
    out.reserve(value.size() + 8);
    for (char c : value) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '/': out += "\\/"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string ParamJson(const TEventParam& p) {
    std::string value;
    if (p.IsNull()) {
        value = "null";
    } else if (p.Encoded) {
        // Encoded values go out as Base64 of the raw bytes, so they need no escaping.
        value = "\"" + Base64Encode(*p.Raw()) + "\"";
    } else {
        value = "\"" + EscapeDataValue(*p.Raw()) + "\"";
    }
    // Encoded is written as a quoted string, not a JSON boolean, and the parameter name is escaped
    // like a value.
    return std::string(R"({"ObjectType":"toParam", "Direction":")") + NomeDirecao(p.ObjectDirection) +
           R"(", "Encoded":")" + (p.Encoded ? "true" : "false") + R"(", "ValueType":")" + NomeValor(p.ObjectValue) +
           R"(", ")" + EscapeDataValue(p.ParamName) + "\":" + value + "}";
}

std::string DataModeBody(const TEventParams* params, const std::string& replyText) {
    std::string result = replyText;
    // Non-blank text that is neither JSON-like nor already quoted is wrapped in quotes without
    // escaping, so OK becomes "OK"; blank text is left as it is, which gives an empty RESULT
    // array.
    if (!Trim(result).empty() && !LooksLikeJson(result) &&
        !(result.size() >= 2 && result.front() == '"' && result.back() == '"'))
        result = "\"" + result + "\"";
    std::string p;
    if (params) {
        for (size_t i = 0; i < params->Count(); ++i) {
            const TEventParam& param = (*params)[i];
            // Input-only parameters are not sent back.
            if (param.ObjectDirection == TObjectDirection::odIN) continue;
            if (!p.empty()) p += ", ";
            p += ParamJson(param);
        }
    }
    // With no output parameters, PARAMS holds the single value null.
    if (p.empty()) p = "null";
    return "{\"PARAMS\":[" + p + "], \"RESULT\":[" + result + "]}";
}

std::string PureModeBody(const std::string& replyText) {
    return Trim(replyText).empty() ? std::string("{}") : replyText;
}

std::string EscapeReason(const std::string& text) {
    std::string out;
    size_t i = 0;
    char previous = 0;
    while (i < text.size()) {
        const char c = text[i];
        const auto uc = static_cast<unsigned char>(c);
        // Letters, digits, space and this punctuation pass through unchanged; everything else, '<'
        // included, becomes an escape.
        if (std::isalnum(uc) || c == ' ' || c == '!' || c == '$' || c == '\'' || c == '(' || c == ')' || c == '*' ||
            c == '-' || c == '.' || c == '@' || c == '_') {
            out += c;
            ++i;
        } else if (c == '\b') { out += "\\b"; ++i; }
        else if (c == '\t') { out += "\\t"; ++i; }
        else if (c == '\n') { out += "\\n"; ++i; }
        else if (c == '\f') { out += "\\f"; ++i; }
        else if (c == '\r') { out += "\\r"; ++i; }
        else if (c == '"' || c == '\\') { out += '\\'; out += c; ++i; }
        else if (c == '/') { out += previous == '<' ? "\\/" : "/"; ++i; }
        else {
            const uint32_t cp = NextCodePoint(text, i);
            // Code points above the BMP become a UTF-16 surrogate pair: 0x1F600 gives v = 0xF600,
            // high 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00.
            if (cp >= 0x10000) {
                const uint32_t v = cp - 0x10000;
                AppendHex4(out, 0xD800 + (v >> 10));
                AppendHex4(out, 0xDC00 + (v & 0x3FF));
            } else {
                AppendHex4(out, cp);
            }
        }
        // For a multi-byte character this holds its lead byte.
        previous = c;
    }
    return out;
}

std::string CompressBody(const std::string& bytes) {
    std::string framed(8, '\0');
    uint64_t n = bytes.size();
    // Length prefix, least significant byte first: 300 bytes gives 2C 01 00 00 00 00 00 00.
    for (int k = 0; k < 8; ++k) framed[static_cast<size_t>(k)] = static_cast<char>((n >> (8 * k)) & 0xFF);
    framed += bytes;
    // compressBound is zlib's worst-case output size for this input, so the buffer is large
    // enough; the string is then cut to the size compress2 reports.
    uLongf size = compressBound(static_cast<uLong>(framed.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(framed.data()),
                  static_cast<uLong>(framed.size()), Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("Falha ao compactar a resposta");
    out.resize(size);
    return out;
}

}  // namespace mesaflux::server
