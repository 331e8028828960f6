// The request and reply as the event server sees them, independent of the HTTP
// library underneath: the request handler is a function from one to the other.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mesaflux::server {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;   // as sent ("GET", "post", "OPTIONS", ...)
    std::string target;   // as sent, with query string
    std::string version;  // "HTTP/1.1"
    HeaderList headers;   // in arrival order
    std::string body;     // raw bytes; empty when taken as form text
    std::string formText; // an "application/x-www-form-urlencoded" body
    std::string user;     // decoded Basic credentials (empty without them)
    std::string password;
    std::string peerIp = "0.0.0.0";
    uint16_t peerPort = 0;

    // First header of that name (any case), or nullptr.
    const std::string* Header(std::string_view name) const;
    // Method, target and version separated by blanks.
    std::string RequestLine() const;
    std::string Path() const;   // target up to the first "?"
    std::string Query() const;  // after the first "?" (empty without one)
    bool HasQuery() const;
};

struct HttpReply {
    int status = 200;
    std::string reason;       // empty: the standard reason text
    std::string contentType;  // empty: the server's default type
    bool noContentType = false;
    std::string charset;
    std::string contentEncoding;
    HeaderList headers;
    std::string body;
    std::string filePath;     // when set, the file is streamed as the body
    bool sendBody = true;     // false: headers only (status line carries the text)
};

// The server's content type for replies that set none of their own.
inline constexpr const char* kServerDefaultContentType = "text/html; charset=ISO-8859-1";

}  // namespace mesaflux::server
