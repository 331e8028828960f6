// The event server: settings, the server-methods class instantiated for every
// request, the Basic credentials, and activation of the HTTP server beneath.
// Active/SetActive are called from one controlling thread; requests are served
// concurrently on connection threads.
#pragma once

#include "server/basic_credentials.h"
#include "server/http_server.h"
#include "server/request_handler.h"
#include "server/server_method_module.h"
#include "server/server_settings.h"

#include <memory>

namespace mesaflux::server {

class TRestEventServer {
public:
    TRestEventServer();
    ~TRestEventServer();

    TServerSettings& Settings() { return FSettings; }
    void SetServerMethodClass(TServerMethodClass c) { FServerMethodClass = std::move(c); }
    void SetCredentials(std::shared_ptr<TBasicCredentials> c) { FCredentials = std::move(c); }

    // Starts or stops listening on ServicePort. Activation errors carry the socket
    // layer's message and leave the server inactive; activating twice does nothing.
    void SetActive(bool active);
    bool Active() const;
    // The port really bound (ServicePort, or the free port taken for 0).
    uint16_t BoundPort() const;

private:
    TServerSettings FSettings;
    TServerMethodClass FServerMethodClass;
    std::shared_ptr<TBasicCredentials> FCredentials;
    std::shared_ptr<const TRequestHandler> FHandler;
    std::unique_ptr<THttpServer> FHttp;
};

}  // namespace mesaflux::server
