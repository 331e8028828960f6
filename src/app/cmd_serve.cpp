// `mesaflux serve`: the print server in the foreground until SIGINT or SIGTERM.
#include "app/command_registry.h"

#include "platform/paths.h"
#include "platform/termination_signal.h"
#include "shell/server_host.h"

#include <iostream>

namespace mesaflux::app {
namespace {

struct ServeOptions {
    std::string config;
};

int RunServe(const ServeOptions& o) {
    // Before any thread starts, so the signals reach only the waiting call below.
    platform::BloquearSinaisTermino();
    // An empty --config selects the default file described in the --config help below.
    shell::TServerConfig config(o.config.empty() ? platform::ArquivoConfiguracaoPadrao() : o.config);
    config.Load();
    shell::TServerHost host(config);
    // When start-up fails, UltimoErro holds the reason, and the command exits with 1 without
    // waiting for a signal.
    if (!host.Iniciar()) {
        std::cerr << "mesaflux: o servidor não pôde ser ativado: " << host.UltimoErro() << '\n';
        return 1;
    }
    // BoundPort is the port actually bound, which is reported along with the settings file and log
    // folder in use.
    std::cout << "Mesaflux ativo na porta " << host.Server().BoundPort() << " - configurações: "
              << host.Config().Arquivo() << " - logs: " << host.Log().Pasta() << std::endl;
    // Blocks until SIGINT or SIGTERM and returns the signal's name; the server is stopped before
    // the closing line is printed.
    const char* sig = platform::EsperarSinalTermino();
    host.Parar();
    std::cout << "Mesaflux encerrado (" << sig << ")" << std::endl;
    return 0;
}

const RegisterCommand registration([](CLI::App& app) {
    auto options = std::make_shared<ServeOptions>();
    CLI::App* cmd = app.add_subcommand("serve", "Run the print server in the foreground (port 8083 by default) "
                                                "until SIGINT or SIGTERM");
    cmd->add_option("--config", options->config,
                    "Settings file (INI); default: ServerPrintMesaflux.ini beside the program when that folder "
                    "is writable, else under $XDG_CONFIG_HOME/ServerPrintMesaflux/");
    cmd->callback([options] { ExitCode() = RunServe(*options); });
});

}  // namespace
}  // namespace mesaflux::app
