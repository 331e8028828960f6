// The event server's request handler: the fixed sequence of checks from the raw
// request line to the named event that answers, and the shaping of its reply.
// Called on each connection's own thread; holds only read-only shared state.
#pragma once

#include "server/basic_credentials.h"
#include "server/http_message.h"
#include "server/params_builder.h"
#include "server/server_method_module.h"
#include "server/server_settings.h"

#include <functional>
#include <memory>

namespace mesaflux::server {

// Sends a reply at once (asynchronous events); a later reply of the same request is dropped.
using WriteNow = std::function<void(const HttpReply&)>;

class TRequestHandler {
public:
    TRequestHandler(TServerSettings settings, TServerMethodClass methodClass,
                    std::shared_ptr<TBasicCredentials> credentials);

    void Handle(HttpRequest& request, HttpReply& reply, const WriteNow& writeNow) const;

    // Splits an "Authorization" value into Basic user and password; false for another scheme.
    static bool ExtractBasic(const std::string& header, std::string& user, std::string& password);

private:
    bool Authorized(TServerMethodModule& module, const TUrlParts& url, const HttpRequest& request) const;
    void Refuse401(HttpReply& reply) const;
    bool ServeRootFile(const HttpRequest& request, const std::string& path, const std::string& commandText,
                       HttpReply& reply) const;
    bool ServeProgramFile(const HttpRequest& request, const std::string& path, HttpReply& reply) const;
    bool Hidden(const std::string& realPath) const;
    void Shape(HttpReply& reply, const std::string& text, bool pure, const TBuiltRequest& built) const;

    TServerSettings FSettings;
    TServerMethodClass FMethodClass;
    std::shared_ptr<TBasicCredentials> FCredentials;
    std::vector<std::string> FHiddenReal;
};

}  // namespace mesaflux::server
