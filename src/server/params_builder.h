// Turns a request into what an event sees: the URL parts (collection and event
// names, positional parameters), the parameter list and the control values that
// steer the server. Works on the request's own data; safe from any thread.
#pragma once

#include "server/event_params.h"
#include "server/http_message.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mesaflux::server {

struct TUrlParts {
    std::string ServerEventsName;
    std::string EventName;
    std::vector<std::string> Positional;
};

struct TControlValues {
    std::string WelcomeMessage;
    std::string AccessTag;
    bool DataCompression = false;
    std::optional<bool> AssyncExec;
    std::string ServerEventName;
    std::string ReadBodyRaw;
    std::string NameParamBody;
    std::string Mark;
};

struct TBuiltRequest {
    std::unique_ptr<TEventParams> Params;  // null when nothing created a list
    TUrlParts Url;
    TControlValues Control;
    bool EncodeStrings = false;  // a parameter "encodestrings" is in the list
};

// Splits the command text (method word removed for GET/POST/PUT/DELETE/PATCH) into URL parts.
TUrlParts ParseUrl(const std::string& commandText);

// Builds the list in the server's order: headers (after the decoded query fields),
// URL, repeated query of GET/DELETE, PUT/PATCH form text, multipart, plain body.
TBuiltRequest BuildParams(const HttpRequest& request, const std::string& commandText);

}  // namespace mesaflux::server
