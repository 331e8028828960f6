// The parameter list an event handler sees instead of the request: ordered,
// looked up by name or alias without regard to case, first match wins.
// Each request builds its own list on its connection thread; not shared.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mesaflux::server {

enum class TObjectDirection { odIN, odOUT, odINOUT };
enum class TJsonMode { jmDataMode, jmPureJSON, jmUndefined };
enum class TTypeObject { toDataset, toParam, toMassive, toVariable, toObject };
// Only text values travel here; the other kinds keep their names for declarations.
enum class TObjectValue { ovUnknown, ovString, ovInteger, ovBoolean, ovFloat, ovDateTime, ovBlob, ovObject };

const char* NomeDirecao(TObjectDirection d);
const char* NomeValor(TObjectValue v);

class TEventParam {
public:
    std::string ParamName;
    std::string Alias;
    TObjectDirection ObjectDirection = TObjectDirection::odINOUT;
    TObjectValue ObjectValue = TObjectValue::ovString;
    TTypeObject TypeObject = TTypeObject::toParam;
    bool Encoded = true;
    TJsonMode JsonMode = TJsonMode::jmDataMode;

    // Text as a handler reads it: a leading double quote (and then a closing one) is
    // dropped; values not stored encoded are also trimmed.
    std::string AsString() const;
    void SetAsString(std::string v) { FValue = std::move(v); }
    bool IsNull() const { return !FValue.has_value(); }
    void SetNull() { FValue.reset(); }
    // The stored text, unchanged (nullopt when null).
    const std::optional<std::string>& Raw() const { return FValue; }

    bool Matches(std::string_view name) const;

private:
    std::optional<std::string> FValue;
};

class TEventParams {
public:
    TJsonMode JsonMode = TJsonMode::jmDataMode;

    // Appends a parameter with the list's JSON mode and direction odIN.
    TEventParam& Add(std::string name, std::string value, TObjectDirection dir = TObjectDirection::odIN);
    TEventParam& AddParam(TEventParam p);

    TEventParam* ItemsString(std::string_view name);
    const TEventParam* ItemsString(std::string_view name) const;

    size_t Count() const { return FItems.size(); }
    TEventParam& operator[](size_t i) { return *FItems[i]; }
    const TEventParam& operator[](size_t i) const { return *FItems[i]; }
    void Remove(size_t i) { FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i)); }

private:
    // Stable addresses: handlers keep pointers while more parameters are added.
    std::vector<std::unique_ptr<TEventParam>> FItems;
};

bool SameText(std::string_view a, std::string_view b);
bool ContainsText(std::string_view haystack, std::string_view needle);
std::string Trim(std::string_view s);
std::string LowerCase(std::string_view s);

}  // namespace mesaflux::server
