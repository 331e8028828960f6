// `mesaflux tags`: lists the formatting tags of ticket text with their help.
#include "app/command_registry.h"
#include "posprinter/pos_printer.h"

#include <iostream>

namespace mesaflux::app {

namespace {

RegisterCommand reg([](CLI::App& app) {
    auto* cmd = app.add_subcommand("tags", "List every formatting tag of ticket text, one per line, with its help");
    cmd->callback([] {
        posprinter::TPosPrinter pp;
        std::vector<std::string> linhas;
        pp.RetornarTags(linhas, true);
        for (const auto& l : linhas) std::cout << l << '\n';
        ExitCode() = 0;
    });
});

}  // namespace

}  // namespace mesaflux::app
