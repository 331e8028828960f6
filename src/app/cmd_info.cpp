// `mesaflux info`: asks the printer for its maker, firmware, model, serial number and cutter.
#include "app/command_registry.h"
#include "app/printer_options.h"
#include "posprinter/job_settings.h"
#include "posprinter/pos_printer.h"

#include <iostream>
#include <memory>

namespace mesaflux::app {

namespace {

struct InfoOptions {
    std::string port;
    std::string model = "ppEscPosEpson";
};

// The component is configured but never activated here, and whatever LerInfoImpressora returns is
// printed as is. Any exception, including one raised by the set-up, prints the message and gives
// exit code 1.
int RunInfo(const InfoOptions& o) {
    try {
        posprinter::TPosPrinter pp;
        posprinter::AplicarConfiguracaoDeTrabalho(pp, *posprinter::ModeloPorNome(o.model), o.port, "");
        std::cout << pp.LerInfoImpressora();
    } catch (const std::exception& e) {
        std::cerr << "mesaflux info: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

// The options live in a shared_ptr held by the callback, so they outlive this registration lambda
// while CLI11 writes the parsed values into them.
RegisterCommand reg([](CLI::App& app) {
    auto o = std::make_shared<InfoOptions>();
    auto* cmd = app.add_subcommand(
        "info", "Read the printer's information (serial or TCP ports): Fabricante, Firmware, Modelo, Serial, Guilhotina");
    cmd->add_option("--port", o->port, "Port: TCP:<host>[:<port>], a serial port such as /dev/ttyUSB0 or COMn" +
                                                   std::string(kAjudaPortaUSB))
        ->required();
    cmd->add_option("--model", o->model, AjudaModelo())
        ->check(ValidarModelo);
    cmd->callback([o] { ExitCode() = RunInfo(*o); });
});

}  // namespace

}  // namespace mesaflux::app
