// `mesaflux status`: reads the printer's status flags once and prints them on one line.
#include "app/command_registry.h"
#include "app/printer_options.h"
#include "posprinter/job_settings.h"
#include "posprinter/pos_printer.h"

#include <iostream>
#include <memory>

namespace mesaflux::app {

namespace {

struct StatusOptions {
    std::string port;
    std::string model = "ppEscPosEpson";
};

// A single status read. StatusParaTexto gives an empty string when no flag is set, and the fixed
// phrase is printed in its place; any exception gives exit code 1.
int RunStatus(const StatusOptions& o) {
    try {
        posprinter::TPosPrinter pp;
        posprinter::AplicarConfiguracaoDeTrabalho(pp, *posprinter::ModeloPorNome(o.model), o.port, "");
        // The argument 1 is passed to LerStatusImpressora as it stands.
        const std::string nomes = posprinter::StatusParaTexto(pp.LerStatusImpressora(1));
        // The phrase is printed exactly as the --status help quotes it, so output and help agree.
        std::cout << (nomes.empty() ? "Nennhum Erro encontrado" : nomes) << '\n';
    } catch (const std::exception& e) {
        std::cerr << "mesaflux status: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

RegisterCommand reg([](CLI::App& app) {
    auto o = std::make_shared<StatusOptions>();
    auto* cmd = app.add_subcommand(
        "status", "Ask the printer for its status (serial or TCP ports) and print the flags found, such as "
                  "\"stSemPapel, \", or \"Nennhum Erro encontrado\"");
    cmd->add_option("--port", o->port, "Port: TCP:<host>[:<port>], a serial port such as /dev/ttyUSB0 or COMn" +
                                                   std::string(kAjudaPortaUSB))
        ->required();
    cmd->add_option("--model", o->model, AjudaModelo())
        ->check(ValidarModelo);
    cmd->callback([o] { ExitCode() = RunStatus(*o); });
});

}  // namespace

}  // namespace mesaflux::app
