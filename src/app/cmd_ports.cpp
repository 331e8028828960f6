// `mesaflux ports`: the ports a printer can be reached through on this machine — the
// spooler's printers as "RAW:<name>" (the default one marked) and the serial ports.
#include "app/command_registry.h"
#include "device/device.h"
#include "platform/spooler.h"

#include <iostream>
#include <vector>

namespace mesaflux::app {

namespace {

int RunPorts() {
    int code = 0;
    try {
        const auto lista = platform::ListPrinters();
        for (std::size_t i = 0; i < lista.Names.size(); ++i) {
            std::cout << "RAW:" << lista.Names[i];
            if (static_cast<int>(i) == lista.DefaultIndex) std::cout << "  (padrão)";
            std::cout << '\n';
        }
    } catch (const std::exception& e) {
        std::cerr << "mesaflux ports: " << e.what() << '\n';
        code = 1;
    }
    device::TDevice dev;
    std::vector<std::string> seriais;
    dev.AcharPortasSeriais(seriais);
    for (const auto& p : seriais) std::cout << p << '\n';
    return code;
}

RegisterCommand reg([](CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "ports", "List the installed printers (as RAW:<name>, the default one marked) and the serial ports found");
    cmd->callback([] { ExitCode() = RunPorts(); });
});

}  // namespace

}  // namespace mesaflux::app
