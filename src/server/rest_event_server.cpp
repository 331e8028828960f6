/*
 * Owns the HTTP server, and each time listening starts it builds a new request handler from copies
 * of the settings, method class and credentials. Connection threads reach that handler through the
 * lambda below.
 */
#include "server/rest_event_server.h"

namespace mesaflux::server {

TRestEventServer::TRestEventServer() {
    FHttp = std::make_unique<THttpServer>([this](HttpRequest& req, HttpReply& rep, const THttpServer::WriteNow& now) {
        // The handler is replaced only while inactive, so this read never races a write.
        FHandler->Handle(req, rep, now);
    });
}

// Listening stops before any member is destroyed.
TRestEventServer::~TRestEventServer() { SetActive(false); }

void TRestEventServer::SetActive(bool active) {
    if (active == FHttp->Listening()) return;
    if (!active) {
        FHttp->Stop();
        return;
    }
    // The handler copies the settings, so edits made through Settings() take effect only at the
    // next activation.
    FHandler = std::make_shared<const TRequestHandler>(FSettings, FServerMethodClass, FCredentials);
    FHttp->Start(static_cast<uint16_t>(FSettings.ServicePort), FSettings.RequestTimeout, FSettings.BodyLimit);
}

bool TRestEventServer::Active() const { return FHttp->Listening(); }

uint16_t TRestEventServer::BoundPort() const { return FHttp->Port(); }

}  // namespace mesaflux::server
