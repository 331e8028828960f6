// Subcommands of the `mesaflux` program register themselves here from their own
// files, so adding a command touches no shared file. Used only at start-up.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <vector>

namespace mesaflux::app {

// Adds a subcommand to the program; the returned callable runs it and gives the exit code.
using CommandSetup = std::function<void(CLI::App& app)>;

struct CommandRegistry {
    static std::vector<CommandSetup>& All();
};

// Place one of these at namespace scope in a command's file.
struct RegisterCommand {
    explicit RegisterCommand(CommandSetup setup) { CommandRegistry::All().push_back(std::move(setup)); }
};

// A subcommand's callback stores its exit code here; main returns it.
int& ExitCode();

}  // namespace mesaflux::app
