// The server-events module of the print server: collection `ServerEvents1` with the
// connectivity check `teste` and the print event `imprimir`. The event server builds
// one instance per request; the print handler is shared and must guard the printer.
#pragma once

#include "server/server_method_module.h"

#include <functional>
#include <memory>

namespace mesaflux::printservice {

class TDm_ServerEvents : public server::TServerMethodModule {
public:
    // `imprimir` runs the print job; without one the event answers an error.
    explicit TDm_ServerEvents(server::TReplyEvent imprimir = {});

    server::TServerEvents& ServerEvents1;

    static void ServerEvents1EventsTesteReplyEvent(server::TEventParams& params, std::string& result);
};

// The server-methods class: a factory of fresh instances sharing one print handler.
server::TServerMethodClass ServerMethodClass(server::TReplyEvent imprimir = {});

}  // namespace mesaflux::printservice
