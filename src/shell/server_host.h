// Runs the print server without a window: the settings, the activity log and the
// event server with the print server's events, started and stopped in the order
// the tray program uses. Controlled from one thread.
#pragma once

#include "server/rest_event_server.h"
#include "shell/activity_log.h"
#include "shell/server_config.h"

#include <memory>
#include <string>

namespace mesaflux::shell {

class TServerHost {
public:
    // `imprimir` is the print job handler given to every request's module.
    explicit TServerHost(TServerConfig config, server::TReplyEvent imprimir = {});
    ~TServerHost();

    // Creates the log folder, makes sure credentials exist, activates the server and
    // logs the outcome ("Erro no create - " + message, then "API Ativa" or "API Inativa").
    // Returns whether the server listens; the error text is kept in UltimoErro().
    bool Iniciar();
    void Parar();

    const TServerConfig& Config() const { return FConfig; }
    ActivityLog& Log() { return *FLog; }
    server::TRestEventServer& Server() { return FServer; }
    const std::string& UltimoErro() const { return FUltimoErro; }

private:
    TServerConfig FConfig;
    std::unique_ptr<ActivityLog> FLog;
    server::TReplyEvent FImprimir;
    server::TRestEventServer FServer;
    std::string FUltimoErro;
};

}  // namespace mesaflux::shell
