// A program left running while a test talks to it (a server), its output captured
// in a file, stopped with a signal; killed when the object goes away.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace mesaflux::testing {

class BackgroundProcess {
public:
    // argv[0] is a path. Standard output and error both go to `outputFile`.
    BackgroundProcess(const std::vector<std::string>& argv, const std::string& outputFile);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    bool Started() const { return FPid > 0; }
    // Waits until the output holds `text`, the process ends or the time runs out.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    std::string Output() const;
    // Sends `signal` and waits for the exit; returns the exit status (128 + signal when killed).
    int Stop(int signal, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The exit status if the process has already ended, else -1.
    int Poll();

private:
    pid_t FPid = -1;
    int FStatus = -1;
    std::string FOutputFile;
};

}  // namespace mesaflux::testing
