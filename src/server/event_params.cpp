/*
 * Implements the helpers shared by the server: readable names for the direction and value enums,
 * byte-wise case-insensitive text helpers, and the parameter types. TEventParam::AsString strips
 * quoting from the stored text, and Matches compares a name with the parameter's name or alias.
 * TEventParams stores each parameter on the heap, stamps each one with the list's JSON mode as it
 * is appended, and returns the first match in insertion order when looked up by name.
 */
#include "server/event_params.h"

#include <algorithm>
#include <cctype>

namespace mesaflux::server {

const char* NomeDirecao(TObjectDirection d) {
    switch (d) {
        case TObjectDirection::odIN: return "odIN";
        case TObjectDirection::odOUT: return "odOUT";
        case TObjectDirection::odINOUT: return "odINOUT";
    }
    // Reached only for a value outside the enumerators, for example an integer cast to the enum;
    // such a value is named "odINOUT".
    return "odINOUT";
}

const char* NomeValor(TObjectValue v) {
    switch (v) {
        case TObjectValue::ovUnknown: return "ovUnknown";
        case TObjectValue::ovString: return "ovString";
        case TObjectValue::ovInteger: return "ovInteger";
        case TObjectValue::ovBoolean: return "ovBoolean";
        case TObjectValue::ovFloat: return "ovFloat";
        case TObjectValue::ovDateTime: return "ovDateTime";
        case TObjectValue::ovBlob: return "ovBlob";
        case TObjectValue::ovObject: return "ovObject";
    }
    // A value outside the enumerators is named "ovString".
    return "ovString";
}

bool SameText(std::string_view a, std::string_view b) {
    // The lengths are compared first, so std::equal never reads past the end of b. Each byte is
    // folded through std::tolower, so only single-byte letters match across case: "ABC" equals
    // "abc".
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool ContainsText(std::string_view haystack, std::string_view needle) {
    // An empty needle matches any haystack, including an empty one.
    if (needle.empty()) return true;
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                          [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
    return it != haystack.end();
}

// Every byte at or below the space, control characters included, is cut from both ends; an
// all-blank input gives an empty string because b reaches e.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Null gives an empty string, the same as empty text, so callers use IsNull to tell them apart.
// Example: not encoded, `  "abc"  ` trims to `"abc"`, loses the leading quote to give `abc"`, then
// the closing one to give `abc`. An encoded `"x` gives `x`. Only an unencoded value loses a lone
// trailing quote: `abc"` gives `abc`.
std::string TEventParam::AsString() const {
    if (!FValue) return {};
    std::string v = Encoded ? *FValue : Trim(*FValue);
    if (!v.empty() && v.front() == '"') {
        v.erase(0, 1);
        if (!v.empty() && v.back() == '"') v.pop_back();
    } else if (!Encoded && !v.empty() && v.back() == '"') {
        v.pop_back();
    }
    return v;
}

bool TEventParam::Matches(std::string_view name) const {
    return SameText(ParamName, name) || (!Alias.empty() && SameText(Alias, name));
}

TEventParam& TEventParams::Add(std::string name, std::string value, TObjectDirection dir) {
    TEventParam p;
    p.ParamName = std::move(name);
    p.ObjectDirection = dir;
    // Add goes through AddParam so that the list's JSON mode is applied here too.
    p.SetAsString(std::move(value));
    return AddParam(std::move(p));
}

TEventParam& TEventParams::AddParam(TEventParam p) {
    // The list's mode replaces whatever mode the caller set. The returned reference stays valid
    // while more items are added, because each item lives in its own allocation.
    p.JsonMode = JsonMode;
    FItems.push_back(std::make_unique<TEventParam>(std::move(p)));
    return *FItems.back();
}

TEventParam* TEventParams::ItemsString(std::string_view name) {
    for (auto& p : FItems)
        if (p->Matches(name)) return p.get();
    return nullptr;
}

const TEventParam* TEventParams::ItemsString(std::string_view name) const {
    // The const overload reuses the mutable search, which does not modify the list.
    return const_cast<TEventParams*>(this)->ItemsString(name);
}

}  // namespace mesaflux::server
