// Runs a program (no shell) with optional standard input and collects its exit code and
// output, for tests that drive the `mesaflux` program or system tools such as lpadmin.
// Safe from any thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace mesaflux::testing {

struct RunResult {
    int ExitCode = -1;  // exit status, or 128 + signal, or -1 when it could not run
    std::string Out;    // standard output
    std::string Err;    // standard error
    bool TimedOut = false;
};

// argv[0] is a path or a name looked up in PATH. The program is killed after `timeout`.
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& input = {},
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace mesaflux::testing
