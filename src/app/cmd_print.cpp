// `mesaflux print`: prints a ticket (text with formatting tags, UTF-8) on one port with
// the printer set-up of a server print job.
#include "app/command_registry.h"
#include "app/printer_options.h"
#include "posprinter/job_settings.h"
#include "posprinter/pos_printer.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

namespace mesaflux::app {

namespace {

struct PrintOptions {
    std::string port;
    std::string model = "ppEscPosEpson";
    std::string log;
    std::string file;
};

// Exit codes: 2 when FILE cannot be opened, 1 when any step of printing throws, and 0 otherwise.
int RunPrint(const PrintOptions& o) {
    std::string texto;
    // An empty name or "-" reads standard input up to end of file.
    if (o.file.empty() || o.file == "-") {
        texto.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::ifstream in(o.file, std::ios::binary);
        if (!in) {
            std::cerr << "mesaflux print: não foi possível ler " << o.file << '\n';
            return 2;
        }
        texto.assign(std::istreambuf_iterator<char>(in), {});
    }
    try {
        posprinter::TPosPrinter pp;
        // The same job set-up as a server print job, with --log as the trace file.
        posprinter::AplicarConfiguracaoDeTrabalho(pp, *posprinter::ModeloPorNome(o.model), o.port, o.log);
        pp.Ativar();
        pp.Buffer().SetText(texto);
        // These are the same arguments the server benchmark passes for one job, so the command's
        // output matches a server job.
        pp.Imprimir("", false, true, true, 1);
        // Reached only when printing succeeds; if an exception is thrown, the component is
        // destroyed without this call.
        pp.Desativar();
    } catch (const std::exception& e) {
        std::cerr << "mesaflux print: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

// Options are shared with the callback, which runs after CLI11 has filled them.
RegisterCommand reg([](CLI::App& app) {
    auto o = std::make_shared<PrintOptions>();
    auto* cmd = app.add_subcommand(
        "print", "Print a ticket written with formatting tags (FILE or standard input, UTF-8) as a server job does: "
                 "48 columns, code page 850, tags translated, no feed or cut beyond the ticket's own tags");
    cmd->add_option("--port", o->port,
                    "Port: RAW:<queue> (spooler), TCP:<host>[:<port>], /dev/ttyUSB0 or COMn (serial), "
                    "/dev/usb/lp0 or LPTn (parallel), FILE:<path> (file)" +
                        std::string(kAjudaPortaUSB))
        ->required();
    cmd->add_option("--model", o->model, AjudaModelo())
        ->check(ValidarModelo);
    cmd->add_option("--log", o->log, "Append the printer's trace lines to this file");
    cmd->add_option("FILE", o->file, "Ticket text; standard input when absent or -");
    cmd->callback([o] { ExitCode() = RunPrint(*o); });
});

}  // namespace

}  // namespace mesaflux::app
