// A real HTTP/1.1 client over loopback for tests: one request per connection, or
// raw bytes for requests no well-behaved client would send.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mesaflux::testing {

struct HttpResult {
    int status = 0;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool connected = false;

    // Value of the first header of that name (any case); "" when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

// "Basic " + Base64 of "user:password".
std::string BasicAuth(const std::string& user, const std::string& password);

// Sends one request and reads the reply (the connection is closed afterwards).
HttpResult HttpCall(uint16_t port, const std::string& method, const std::string& target,
                    const std::vector<std::pair<std::string, std::string>>& headers = {},
                    const std::string& body = {});

// Sends `bytes` as they are and returns everything the server writes until it closes
// the connection or `timeoutMs` passes.
std::string RawExchange(uint16_t port, const std::string& bytes, int timeoutMs = 3000);

// A port on loopback that nothing listens on right now.
uint16_t FreePort();

}  // namespace mesaflux::testing
