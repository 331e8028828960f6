// Entry point of the `mesaflux` program: builds the command line from the
// registered subcommands and runs the one the user named.
#include "app/command_registry.h"

#include <exception>
#include <iostream>

namespace mesaflux::app {

std::vector<CommandSetup>& CommandRegistry::All() {
    static std::vector<CommandSetup> setups;
    return setups;
}

int& ExitCode() {
    static int code = 0;
    return code;
}

}  // namespace mesaflux::app

int main(int argc, char** argv) {
    using namespace mesaflux::app;
    CLI::App app{"Mesaflux print server: turns tagged order tickets into receipt-printer bytes"};
    app.require_subcommand(1);
    for (auto& setup : CommandRegistry::All()) setup(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    } catch (const std::exception& e) {
        std::cerr << "mesaflux: " << e.what() << '\n';
        return 1;
    }
    return ExitCode();
}
