// The handler of the `imprimir` event: checks the job's JSON, borrows the shared
// printer for the job under the job lock, prints, answers {"message","status"} and
// writes every outcome to the activity log. Runs on request threads concurrently;
// the job lock keeps one job at a time between activation and the end of printing.
#pragma once

#include "server/server_events.h"

#include <functional>
#include <mutex>
#include <string>

namespace mesaflux::printservice {

// What a job needs from the workbench and the shell.
struct TPrintJobContext {
    // Held from the activation of the printer to the end of printing.
    std::function<std::unique_lock<std::mutex>()> BloquearTrabalho;
    std::function<bool(const std::string& printer)> AtivarPosPrinter;
    std::function<void(const std::string& textprint)> ImprimirPosPrinter;
    std::function<void(const std::string& line)> GeraLog;
};

// The event handler (`ServerEvents1EventsimprimirReplyEvent`) bound to a context.
server::TReplyEvent ServerEvents1EventsimprimirReplyEvent(TPrintJobContext context);

}  // namespace mesaflux::printservice
