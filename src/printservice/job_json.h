// JSON of a print job: the request read with the first occurrence of a key winning,
// the text form of its values, and the two compact writers (the reply escapes every
// non-ASCII character; log lines keep them). Pure functions; safe from any thread.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace mesaflux::printservice {

using JsonObject = nlohmann::ordered_json;

// Parses `text`; duplicated keys keep their first value. Throws std::runtime_error with a
// readable message when the text is not JSON.
JsonObject LerJson(const std::string& text);

// The text of a member: a string unescaped, a number, true, false or null in text form
// ("null" for null), an object or array empty. `found` tells whether the key exists.
std::string TextoMembro(const JsonObject& object, const std::string& key, bool* found = nullptr);

// Compact serialisation with the eight two-character escapes; with `asciiOnly` every
// other character below 32 or above 127 becomes \u and four upper-case hex digits of
// its UTF-16 units, otherwise only those below 32 do.
std::string EscreverJson(const JsonObject& value, bool asciiOnly);

// The reply of a job: {"message":..., "status":...} in that order, pure ASCII.
std::string RespostaJob(const std::string& message, const std::string& status);

}  // namespace mesaflux::printservice
