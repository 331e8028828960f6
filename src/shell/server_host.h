// Runs the print server without a window: the settings, the activity log, the printer
// workbench that print jobs borrow, and the event server with the print server's
// events, started and stopped in the order the tray program uses. Controlled from one
// thread.
#pragma once

#include "server/rest_event_server.h"
#include "shell/activity_log.h"
#include "shell/server_config.h"
#include "workbench/fr_pos_printer_teste.h"

#include <memory>
#include <string>

namespace mesaflux::shell {

class TServerHost {
public:
    explicit TServerHost(TServerConfig config);
    ~TServerHost();

    // Creates the log folder, makes sure credentials exist, creates the workbench (which
    // reads its settings), then activates the server and
    // logs the outcome ("Erro no create - " + message, then "API Ativa" or "API Inativa").
    // Returns whether the server listens; the error text is kept in UltimoErro().
    bool Iniciar();
    void Parar();

    const TServerConfig& Config() const { return FConfig; }
    ActivityLog& Log() { return *FLog; }
    server::TRestEventServer& Server() { return FServer; }
    // Present after Iniciar.
    workbench::TFrPosPrinterTeste* Bancada() { return FBancada.get(); }
    const std::string& UltimoErro() const { return FUltimoErro; }

private:
    TServerConfig FConfig;
    std::unique_ptr<ActivityLog> FLog;
    std::unique_ptr<workbench::TFrPosPrinterTeste> FBancada;
    server::TRestEventServer FServer;
    std::string FUltimoErro;
};

}  // namespace mesaflux::shell
