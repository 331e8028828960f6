// Shapes an event's reply: pure JSON text or the data-mode envelope with the output
// parameters, the reason-text escaping and the optional compressed body.
// Pure functions; safe from any thread.
#pragma once

#include "server/event_params.h"

#include <string>

namespace mesaflux::server {

// {"PARAMS":[...], "RESULT":[...]} of data mode.
std::string DataModeBody(const TEventParams* params, const std::string& replyText);

// Body text of pure mode: the reply text, or "{}" when it is blank.
std::string PureModeBody(const std::string& replyText);

// The JSON form of one text parameter in data mode.
std::string ParamJson(const TEventParam& p);

// Escapes a value for data mode (backslash, quote, slash, the five control escapes);
// a value holding both "{" and "}" or both "[" and "]" is left as it is.
std::string EscapeDataValue(const std::string& value);

// The reply text as the reason of a status line.
std::string EscapeReason(const std::string& text);

// zlib stream (fastest level) of an 8-byte little-endian length followed by the bytes.
std::string CompressBody(const std::string& bytes);

}  // namespace mesaflux::server
