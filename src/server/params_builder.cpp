/*
 * Turns one HttpRequest and its command text into a TBuiltRequest: a parameter list plus control
 * values. Builder::Run works in a fixed order: it decodes the query and form text into
 * ServerFields, reads the headers (control headers are consumed, and ServerFields are inserted
 * before the first other header), then the URL segments and query pieces, a second pass over the
 * query for GET and DELETE, the line-layout form text for PUT and PATCH, and finally a multipart
 * or plain body. Because a lookup returns the first match, a parameter added by an earlier step
 * hides a later one with the same name. Control values are overwritten by each step that meets
 * them, except AssyncExec.
 */
#include "server/params_builder.h"

#include "server/text_codec.h"

#include "common/code_page.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>

namespace mesaflux::server {
namespace {

// Empty pieces are kept: "a&&b" gives "a", "", "b", an empty string gives one empty piece, and a
// trailing separator adds an empty last piece.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) break;
        start = p + 1;
    }
    return out;
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so text that the replacement itself brings in is
    // not replaced again.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

class Builder {
public:
    Builder(const HttpRequest& r, const std::string& commandText) : R(r), CommandText(commandText) {}

    TBuiltRequest Run() {
        DecodeServerFields();
        Headers();
        Url();
        RepeatQuery();
        FormText();
        if (!Multipart()) PlainBody();
        // True when a parameter named encodestrings exists in any case, whatever its value. A
        // header of that name is consumed by Control and does not count.
        if (Out.Params) Out.EncodeStrings = Out.Params->ItemsString("encodestrings") != nullptr;
        return std::move(Out);
    }

private:
    TEventParams& List() {
        // Created on first use, so a request that yields no parameter leaves Params null.
        if (!Out.Params) Out.Params = std::make_unique<TEventParams>();
        return *Out.Params;
    }

    // Sets a control value when `name` is one; `contains` for header names.
    bool Control(std::string_view name, const std::string& value, bool contains) {
        // Header names are matched by containment, so "X-AccessTag" counts as accesstag; field
        // names must match exactly. The words are tried in this order and the first hit wins.
        auto is = [&](std::string_view word) { return contains ? ContainsText(name, word) : SameText(name, word); };
        auto& c = Out.Control;
        std::string decoded;
        if (is("welcomemessage")) {
            // Text that is not valid Base64 yields an empty value, which replaces any earlier one;
            // the same holds for accesstag.
            c.WelcomeMessage = Base64Decode(Trim(value), decoded) ? Utf8Repair(decoded) : std::string();
        } else if (is("accesstag")) {
            c.AccessTag = Base64Decode(Trim(value), decoded) ? Utf8Repair(decoded) : std::string();
        } else if (is("datacompression")) {
            // Any value other than "true" (any case) sets this to false.
            c.DataCompression = SameText(Trim(value), "true");
        } else if (is("encodestrings")) {
            // A parameter of this name switches the encoding; a header alone only steers.
        } else if (is("assyncexec")) {
            // Once true, this stays true for the rest of the request.
            if (!c.AssyncExec) c.AssyncExec = SameText(Trim(value), "true");
        } else if (is("servereventname")) {
            c.ServerEventName = value;
        } else if (is("readbodyraw")) {
            c.ReadBodyRaw = Trim(value);
        } else if (is("nameparambody")) {
            c.NameParamBody = Trim(value);
        } else {
            return false;
        }
        // For headers, true means the header is consumed and not added as a parameter.
        return true;
    }

    // A field that arrived as query or form data: a parameter, and a control value by exact name.
    void Field(std::string name, std::string value) {
        Control(name, value, false);
        // The parameter is added whether or not the name was a control word.
        List().Add(std::move(name), std::move(value));
    }

    // What the HTTP server decodes by itself: the query string and a url-encoded form body.
    void DecodeServerFields() {
        // A piece without "=" gets an empty value. Values are trimmed and names are not.
        auto decode = [&](std::string_view text) {
            if (text.empty()) return;
            for (auto piece : Split(text, '&')) {
                if (piece.empty()) continue;
                const auto eq = piece.find('=');
                std::string name = PercentDecode(piece.substr(0, eq), true);
                std::string value = eq == std::string_view::npos ? std::string() : PercentDecode(piece.substr(eq + 1), true);
                ServerFields.emplace_back(std::move(name), Trim(value));
            }
        };
        const std::string query = R.Query();
        decode(query);
        decode(R.formText);
    }

    void Headers() {
        // Makes sure ServerFields are added exactly once, just before the first header that is not
        // a control header, so they come ahead of the header parameters. If every header is a
        // control header, this step adds none of them.
        bool listed = false;
        for (const auto& [name, value] : R.headers) {
            if (Control(name, value, true)) continue;
            if (!listed) {
                listed = true;
                List();
                for (const auto& [n, v] : ServerFields) Field(n, v);
            }
            // A cheap substring check comes before parsing the JSON. A header that fails the parse
            // is added as a plain parameter under its lowercased name.
            if (value.find(R"({"ObjectType":"toParam", "Direction":")") != std::string::npos && SerializedParam(value))
                continue;
            List().Add(LowerCase(name), value);
        }
    }

    // A header that carries a parameter in its JSON form adds that parameter.
    bool SerializedParam(const std::string& text) {
        // Parsing does not throw; invalid text gives a discarded value, which is not an object.
        // Any value that is neither a string nor null rejects the whole header. Each other key
        // overwrites the name, so the last one wins. Example: {"ObjectType":"toParam",
        // "Direction":"odOUT","Encoded":"true","id":"7"} gives parameter id = "7", direction
        // odOUT, encoded.
        const auto j = nlohmann::ordered_json::parse(text, nullptr, false);
        if (!j.is_object()) return false;
        TEventParam p;
        for (const auto& [key, value] : j.items()) {
            if (!value.is_string() && !value.is_null()) return false;
            const std::string v = value.is_string() ? value.get<std::string>() : std::string();
            if (key == "ObjectType" || key == "ValueType") continue;
            if (key == "Direction") {
                // Any other direction text, or a null value, gives odIN.
                p.ObjectDirection = v == "odOUT" ? TObjectDirection::odOUT
                                    : v == "odINOUT" ? TObjectDirection::odINOUT : TObjectDirection::odIN;
            } else if (key == "Encoded") {
                p.Encoded = SameText(v, "true");
            } else {
                p.ParamName = key;
                // A null value leaves the parameter null.
                if (value.is_string()) p.SetAsString(v);
            }
        }
        if (p.ParamName.empty()) return false;
        List().AddParam(std::move(p));
        return true;
    }

    void Url() {
        Out.Url = ParseUrl(CommandText);
        // Extra path segments become parameters "0", "1", …: "/svc/evt/a/b" adds 0 = "a" and 1 =
        // "b".
        for (size_t i = 0; i < Out.Url.Positional.size(); ++i) List().Add(std::to_string(i), Out.Url.Positional[i]);
        if (!R.HasQuery()) return;
        const std::string query = R.Query();
        TEventParam* undefinedParam = nullptr;
        for (auto piece : Split(query, '&')) {
            if (piece.empty()) continue;
            // A piece containing "mark:" anywhere is kept whole as Mark instead of becoming a
            // parameter; the last such piece wins.
            if (piece.find("mark:") != std::string_view::npos) {
                Out.Control.Mark = std::string(piece);
            } else if (const auto eq = piece.find('='); eq == std::string_view::npos) {
                // Pieces without "=" share one "undefined" parameter and each overwrites it, so
                // "?x&y" leaves undefined = "y". These pieces are not percent-decoded.
                if (!undefinedParam) undefinedParam = &List().Add("undefined", "");
                undefinedParam->SetAsString(std::string(piece));
            } else {
                // Here the name is used as sent; only the value is percent-decoded.
                Field(std::string(piece.substr(0, eq)), PercentDecode(piece.substr(eq + 1), false));
            }
        }
    }

    void RepeatQuery() {
        const bool getOrDelete = SameText(R.method, "GET") || SameText(R.method, "DELETE");
        const std::string query = R.Query();
        // Runs only when ServerFields is not empty, so for GET and DELETE the query is added a
        // second time, decoded and trimmed. Lookups still find the copies from Url first. Pieces
        // without "=" are skipped.
        if (!getOrDelete || query.empty() || ServerFields.empty()) return;
        for (auto piece : Split(query, '&')) {
            const auto eq = piece.find('=');
            if (eq == std::string_view::npos) continue;
            Field(Trim(PercentDecode(piece.substr(0, eq), true)), Trim(PercentDecode(piece.substr(eq + 1), true)));
        }
    }

    // PUT and PATCH form text written in the multipart line layout.
    void FormText() {
        // A line holding `; name="id"` names a field whose value is the next line:
        // `Content-Disposition: form-data; name="id"` followed by `42` gives id = "42". The ++i
        // below skips the value line.
        const bool putOrPatch = SameText(R.method, "PUT") || SameText(R.method, "PATCH");
        if (!putOrPatch || R.formText.empty()) return;
        auto lines = Split(R.formText, '\n');
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string line = Trim(lines[i]);
            const auto p = line.find("; name=");
            if (p == std::string::npos) continue;
            std::string name = line.substr(p + 7);
            if (!name.empty() && name.front() == '"') name.erase(0, 1);
            // The name ends at the first quote that follows it.
            if (const auto q = name.find('"'); q != std::string::npos) name.resize(q);
            std::string value = i + 1 < lines.size() ? Trim(lines[i + 1]) : std::string();
            Field(std::move(name), std::move(value));
            ++i;
        }
    }

    bool Multipart() {
        const std::string* type = R.Header("Content-Type");
        // Requires a body, a Content-Type containing "boundary", and "--" in the body. Once the
        // boundary is found this returns true even if no part is parsed, and the plain-body step
        // is then skipped.
        if (R.body.empty() || !type || !ContainsText(*type, "boundary") || R.body.find("--") == std::string::npos)
            return false;
        std::string boundary;
        const std::string lowerType = LowerCase(*type);
        const auto b = lowerType.find("boundary=");
        if (b == std::string::npos) return false;
        // The lowercased copy is used only to find the key. The value is cut from the original at
        // the same offset, since LowerCase keeps the length, so the boundary's case is preserved.
        boundary = type->substr(b + 9);
        if (const auto semi = boundary.find(';'); semi != std::string::npos) boundary.resize(semi);
        boundary = Trim(boundary);
        if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') boundary = boundary.substr(1, boundary.size() - 2);
        if (boundary.empty()) return false;
        const std::string delimiter = "--" + boundary;
        size_t pos = R.body.find(delimiter);
        while (pos != std::string::npos) {
            size_t start = pos + delimiter.size();
            // "--" right after a delimiter marks the closing one.
            if (R.body.compare(start, 2, "--") == 0) break;
            if (R.body.compare(start, 2, "\r\n") == 0) start += 2;
            else if (start < R.body.size() && R.body[start] == '\n') start += 1;
            const size_t next = R.body.find(delimiter, start);
            // A part not followed by another delimiter is dropped.
            if (next == std::string::npos) break;
            size_t end = next;
            // The line break before the next delimiter belongs to the delimiter, not to the
            // content.
            if (end >= 2 && R.body.compare(end - 2, 2, "\r\n") == 0) end -= 2;
            else if (end >= 1 && R.body[end - 1] == '\n') end -= 1;
            Part(std::string_view(R.body).substr(start, end > start ? end - start : 0));
            pos = next;
        }
        return true;
    }

    void Part(std::string_view part) {
        // The part's headers end at a blank line written as CRLF CRLF or LF LF; a part with
        // neither is ignored.
        size_t headerEnd = part.find("\r\n\r\n");
        size_t skip = 4;
        if (headerEnd == std::string_view::npos) { headerEnd = part.find("\n\n"); skip = 2; }
        if (headerEnd == std::string_view::npos) return;
        const std::string_view head = part.substr(0, headerEnd);
        const std::string content(part.substr(headerEnd + skip));
        auto attribute = [&](std::string_view key) -> std::optional<std::string> {
            const std::string lower = LowerCase(head);
            size_t p = 0;
            while ((p = lower.find(key, p)) != std::string::npos) {
                // Whole attribute only ("name=" must not match inside "filename=").
                if (p > 0 && (std::isalnum(static_cast<unsigned char>(lower[p - 1])))) { ++p; continue; }
                size_t v = p + key.size();
                std::string value;
                // A quoted value runs to the closing quote; an unquoted one runs to ";" or the end
                // of the line and is trimmed.
                if (v < head.size() && head[v] == '"') {
                    const size_t close = head.find('"', v + 1);
                    value = std::string(head.substr(v + 1, close == std::string_view::npos ? std::string_view::npos : close - v - 1));
                } else {
                    size_t e = v;
                    while (e < head.size() && head[e] != ';' && head[e] != '\r' && head[e] != '\n') ++e;
                    value = Trim(head.substr(v, e - v));
                }
                return value;
            }
            return std::nullopt;
        };
        const auto name = attribute("name=");
        const auto filename = attribute("filename=");
        if (filename) {
            // A file part becomes a blob parameter whose alias is the file name and whose value is
            // the unrepaired content. It is named "filename" when the part has no name or an empty
            // one.
            TEventParam& p = List().Add(name && !name->empty() ? *name : std::string("filename"), content);
            p.Alias = *filename;
            p.ObjectValue = TObjectValue::ovBlob;
            return;
        }
        if (!name) return;
        std::string text = Utf8Repair(content);
        // Removing every CR joins lines written with CRLF, while lines separated by a bare LF keep
        // their breaks. Control names are consumed and not added.
        ReplaceAll(text, "\r\n", "");
        ReplaceAll(text, "\r", "");
        if (Control(*name, text, false)) return;
        List().Add(*name, std::move(text));
    }

    void PlainBody() {
        if (R.body.empty()) return;
        const std::string text = Utf8Repair(R.body);
        // Raw mode comes from the control value or from a parameter ReadBodyRaw equal to "1". It
        // adds the original bytes converted by common::AnsiParaTexto instead of the repaired text.
        const bool raw = Out.Control.ReadBodyRaw == "1" ||
                         (Out.Params && Out.Params->ItemsString("ReadBodyRaw") &&
                          Out.Params->ItemsString("ReadBodyRaw")->AsString() == "1");
        if (raw) return AddBody(common::AnsiParaTexto(R.body));
        // With no query and no form fields, the whole body becomes a single parameter.
        if (ServerFields.empty() && R.Query().empty()) return AddBody(text);
        BodyAsFields(text);
        // The lookup ignores case, so an "UNDEFINED" added for a JSON body also counts, and the
        // body is not added a second time.
        if (!List().ItemsString("undefined")) AddBody(text);
    }

    void BodyAsFields(const std::string& text) {
        // CRLF pairs are removed before splitting, so only a bare LF still separates lines for the
        // name=value pass. Both forms of the byte-order mark are stripped first.
        if (text.find('\n') != std::string::npos) {
            std::string t = Trim(text);
            ReplaceAll(t, "\xC3\xAF\xC2\xBB\xC2\xBF", "");  // a byte-order mark read as single bytes
            ReplaceAll(t, "\xEF\xBB\xBF", "");
            ReplaceAll(t, "\r\n", "");
            if (!t.empty() && (t.front() == '[' || t.front() == '{')) {
                List().Add("UNDEFINED", t);
                return;
            }
            for (auto line : Split(t, '\n')) {
                const auto eq = line.find('=');
                if (eq == std::string_view::npos) continue;
                Field(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
            }
        } else if (text.find('=') != std::string::npos) {
            TEventParam* undefinedParam = nullptr;
            for (auto piece : Split(text, '&')) {
                if (piece.empty()) continue;
                const auto eq = piece.find('=');
                if (eq == std::string_view::npos) {
                    if (!undefinedParam) undefinedParam = &List().Add("undefined", "");
                    undefinedParam->SetAsString(PercentDecode(piece, true));
                } else {
                    Field(PercentDecode(piece.substr(0, eq), true), PercentDecode(piece.substr(eq + 1), true));
                }
            }
        }
    }

    void AddBody(std::string value) {
        // Precedence for the name: a non-empty NameParamBody parameter, then the control value,
        // then "UNDEFINED".
        std::string name = "UNDEFINED";
        if (!Out.Control.NameParamBody.empty()) name = Out.Control.NameParamBody;
        if (Out.Params)
            if (const TEventParam* p = Out.Params->ItemsString("NameParamBody"); p && !p->AsString().empty())
                name = p->AsString();
        List().Add(std::move(name), std::move(value));
    }

    const HttpRequest& R;
    const std::string& CommandText;
    std::vector<std::pair<std::string, std::string>> ServerFields;
    TBuiltRequest Out;
};

}  // namespace

// A leading method word and its blank are removed, matched in any case. The path ends at "?" and
// empty segments are dropped. Example: "GET /svc/ping/1?x" gives ServerEventsName "svc", EventName
// "ping", Positional ["1"]. A single segment sets only EventName.
TUrlParts ParseUrl(const std::string& commandText) {
    std::string text = commandText;
    static const std::array<const char*, 5> words = {"GET ", "POST ", "PUT ", "DELETE ", "PATCH "};
    for (const char* w : words) {
        if (text.size() >= std::char_traits<char>::length(w) && SameText(text.substr(0, std::char_traits<char>::length(w)), w)) {
            text.erase(0, std::char_traits<char>::length(w));
            break;
        }
    }
    const std::string path = text.substr(0, text.find('?'));
    std::vector<std::string> segments;
    for (auto seg : Split(path, '/'))
        if (!seg.empty()) segments.push_back(PercentDecode(seg, false));
    TUrlParts url;
    if (segments.size() == 1) {
        url.EventName = segments[0];
    } else if (segments.size() >= 2) {
        url.ServerEventsName = segments[0];
        url.EventName = segments[1];
        url.Positional.assign(segments.begin() + 2, segments.end());
    }
    return url;
}

TBuiltRequest BuildParams(const HttpRequest& request, const std::string& commandText) {
    // The Builder holds references to request and commandText, which outlive it because it lasts
    // only for this call.
    return Builder(request, commandText).Run();
}

}  // namespace mesaflux::server
