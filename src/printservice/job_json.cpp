#include "printservice/job_json.h"

#include <cstdint>
#include <set>
#include <stdexcept>

namespace mesaflux::printservice {
namespace {

void AppendHex4(std::string& out, uint32_t unit) {
    static const char* digits = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(unit >> shift) & 0xF];
}

// True for bytes that are copied as they are; every other byte takes the escape path below.
bool Plain(unsigned char c, bool asciiOnly) {
    return c >= 0x20 && c != '"' && c != '/' && c != '\\' && c != 0x7F && (!asciiOnly || c < 0x80);
}

void WriteString(std::string& out, const std::string& s, bool asciiOnly) {
    out.reserve(out.size() + s.size() + 2);
    out += '"';
    for (size_t i = 0; i < s.size();) {
        // Runs that need no escape go in one piece: tickets are mostly plain text.
        size_t run = i;
        while (run < s.size() && Plain(static_cast<unsigned char>(s[run]), asciiOnly)) ++run;
        if (run > i) {
            out.append(s, i, run - i);
            i = run;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '\b': out += "\\b"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\f': out += "\\f"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            case '"': out += "\\\""; ++i; continue;
            case '/': out += "\\/"; ++i; continue;
            case '\\': out += "\\\\"; ++i; continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            AppendHex4(out, c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // Input is valid UTF-8: the parser rejects anything else.
            const size_t len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            if (!asciiOnly) {
                out.append(s, i, len);
            } else {
                uint32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
                for (size_t k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
                if (cp >= 0x10000) {
                    AppendHex4(out, 0xD800 + ((cp - 0x10000) >> 10));
                    AppendHex4(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
                } else {
                    AppendHex4(out, cp);
                }
            }
            i += len;
        }
    }
    out += '"';
}

void Write(std::string& out, const JsonObject& v, bool asciiOnly) {
    switch (v.type()) {
        case JsonObject::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : v.items()) {
                if (!first) out += ',';
                first = false;
                WriteString(out, key, asciiOnly);
                out += ':';
                Write(out, member, asciiOnly);
            }
            out += '}';
            break;
        }
        case JsonObject::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& item : v) {
                if (!first) out += ',';
                first = false;
                Write(out, item, asciiOnly);
            }
            out += ']';
            break;
        }
        case JsonObject::value_t::string:
            WriteString(out, v.get_ref<const std::string&>(), asciiOnly);
            break;
        default:
            // Numbers, booleans and null use the library's own text form.
            out += v.dump();
    }
}

}  // namespace

JsonObject LerJson(const std::string& text) {
    // One set of seen keys per open object; a repeated key is dropped with its value.
    std::vector<std::set<std::string>> seen;
    // Returning false for a key event makes the parser discard that key and its value, so
    // {"a":1,"a":2} reads as {"a":1}. Each nested object gets its own set, which is popped at its
    // end.
    auto callback = [&seen](int, nlohmann::json::parse_event_t event, JsonObject& parsed) {
        using E = nlohmann::json::parse_event_t;
        if (event == E::object_start) seen.emplace_back();
        else if (event == E::object_end && !seen.empty()) seen.pop_back();
        else if (event == E::key && !seen.empty()) return seen.back().insert(parsed.get<std::string>()).second;
        return true;
    };
    try {
        return JsonObject::parse(text, callback);
    } catch (const nlohmann::json::parse_error& e) {
        // Parse errors are rethrown with the same prefix that the handler uses for its other
        // invalid-JSON messages.
        throw std::runtime_error(std::string("Arquivo Json Inválido - ") + e.what());
    }
}

std::string TextoMembro(const JsonObject& object, const std::string& key, bool* found) {
    const auto it = object.find(key);
    if (found) *found = it != object.end();
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    // An object or array gives "" while `found` stays true, so the handler's emptiness check
    // rejects it.
    if (it->is_object() || it->is_array()) return {};
    return it->dump();
}

std::string EscreverJson(const JsonObject& value, bool asciiOnly) {
    std::string out;
    Write(out, value, asciiOnly);
    return out;
}

std::string RespostaJob(const std::string& message, const std::string& status) {
    JsonObject reply = JsonObject::object();
    reply["message"] = message;
    reply["status"] = status;
    // Example: RespostaJob("ok","200") gives {"message":"ok","status":"200"}, with the status as a
    // JSON string.
    return EscreverJson(reply, true);
}

}  // namespace mesaflux::printservice
