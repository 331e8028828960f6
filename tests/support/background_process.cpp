/*
 * Starts a program with posix_spawn, sending its standard output and error to one file and giving
 * it /dev/null as input. Poll reaps the child without blocking and caches the exit status.
 * WaitForOutput rereads the file until the text appears, the child ends or the time runs out. Stop
 * sends a signal and moves to SIGKILL after the timeout. FStatus stays -1 until the child is
 * reaped, and Poll and Stop check it so the child is waited for only once.
 */
#include "support/background_process.h"

#include "support/temp_dir.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace mesaflux::testing {
namespace {

// Gives the exit code after a normal exit, otherwise 128 plus the signal number; SIGKILL (9) gives
// 137.
int Decode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const std::string& outputFile)
    : FOutputFile(outputFile) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Copies fd 1 onto fd 2, so both streams share one open file and one offset and their writes
    // stay in order.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // args[0] is taken as a path with no PATH search; on failure FPid is -1, so Started() is false
    // and the other methods do nothing.
    if (::posix_spawn(&FPid, args[0], &fa, nullptr, args.data(), environ) != 0) FPid = -1;
    posix_spawn_file_actions_destroy(&fa);
}

BackgroundProcess::~BackgroundProcess() {
    // Only a child that was started and not yet reaped is killed.
    if (FPid > 0 && FStatus < 0) Stop(SIGKILL);
}

std::string BackgroundProcess::Output() const { return ReadFile(FOutputFile); }

int BackgroundProcess::Poll() {
    if (FPid <= 0 || FStatus >= 0) return FStatus;
    int status = 0;
    // WNOHANG makes waitpid return at once while the child runs; once reaped the status is kept,
    // since the pid cannot be waited for again.
    if (::waitpid(FPid, &status, WNOHANG) == FPid) FStatus = Decode(status);
    return FStatus;
}

bool BackgroundProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (Output().find(text) != std::string::npos) return true;
        // The file is read once more after the exit, because the text may have been written just
        // before the child ended.
        if (Poll() >= 0) return Output().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int BackgroundProcess::Stop(int signal, std::chrono::milliseconds timeout) {
    if (FPid <= 0) return -1;
    // An ended child gets no signal; its cached status is returned.
    if (Poll() >= 0) return FStatus;
    ::kill(FPid, signal);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Poll() < 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(FPid, SIGKILL);
            int status = 0;
            ::waitpid(FPid, &status, 0);
            FStatus = Decode(status);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return FStatus;
}

}  // namespace mesaflux::testing
