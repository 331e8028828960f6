/*
 * Accessors on HttpRequest: headers are found by name without regard to case, and the raw target
 * is split at its first "?".
 */
#include "server/http_message.h"

#include "server/event_params.h"

namespace mesaflux::server {

const std::string* HttpRequest::Header(std::string_view name) const {
    // Searches in arrival order, so the first of several headers with the same name wins. The
    // pointer refers into headers.
    for (const auto& [n, v] : headers)
        if (SameText(n, name)) return &v;
    return nullptr;
}

std::string HttpRequest::RequestLine() const { return method + " " + target + " " + version; }

std::string HttpRequest::Path() const {
    const auto q = target.find('?');
    return q == std::string::npos ? target : target.substr(0, q);
}

std::string HttpRequest::Query() const {
    const auto q = target.find('?');
    return q == std::string::npos ? std::string() : target.substr(q + 1);
}

bool HttpRequest::HasQuery() const { return target.find('?') != std::string::npos; }

}  // namespace mesaflux::server
