/*
 * Starts a program through posix_spawnp with its three standard streams on pipes, feeds it the
 * input and drains both outputs in one poll loop until they close or the deadline passes, then
 * reaps it. All state lives in RunProgram's locals, so concurrent calls share only the
 * process-wide SIGPIPE setting.
 */
#include "support/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace mesaflux::testing {

RunResult RunProgram(const std::vector<std::string>& argv, const std::string& input, std::chrono::milliseconds timeout) {
    RunResult result;
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps every pipe end out of the child except the copies placed on 0, 1 and 2.
    if (::pipe2(in, O_CLOEXEC) < 0) return result;
    if (::pipe2(out, O_CLOEXEC) < 0) return result;
    if (::pipe2(err, O_CLOEXEC) < 0) return result;

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    // posix_spawnp searches PATH when argv[0] has no slash, and returns an error number instead of
    // setting errno.
    int rc = ::posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The child's ends were closed above so that output reads see end of file once the child
    // exits; on a failed start the error text goes to Err and ExitCode stays -1.
    if (rc != 0) {
        result.Err = std::strerror(rc);
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        return result;
    }

    ::signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    // Empty input closes stdin at once so the child sees end of file; otherwise the write end is
    // made non-blocking so a child that is not reading cannot stall the loop. With SIGPIPE ignored
    // just above, writing to a child that quit gives EPIPE instead of killing this process.
    if (input.empty()) {
        ::close(in[1]);
        in[1] = -1;
    } else {
        ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        // poll skips a negative fd, so finished outputs and a closed stdin drop out of the set.
        pollfd p[3] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}, {in[1], POLLOUT, 0}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // On the deadline the child is killed; waitpid below still reaps it, and SIGKILL reports
        // as 137.
        if (left.count() <= 0) {
            result.TimedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // EINTR just restarts the loop; any other poll failure ends it.
        if (::poll(p, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        char buf[4096];
        for (int i = 0; i < 2; ++i) {
            // POLLHUP counts too, so the read that returns 0 after the child closes its end marks
            // that stream done.
            if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = ::read(p[i].fd, buf, sizeof buf);
            if (n > 0) (i == 0 ? result.Out : result.Err).append(buf, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR) (i == 0 ? outOpen : errOpen) = false;
        }
        if (in[1] >= 0 && (p[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = ::write(in[1], input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // A hard error such as EPIPE drops the unwritten input, which closes stdin below.
            if (n < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
            if (written >= input.size()) {
                ::close(in[1]);
                in[1] = -1;
            }
        }
    }
    if (in[1] >= 0) ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Example: exit(3) gives 3, death by signal 15 gives 143, anything else -1.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return result;
}

}  // namespace mesaflux::testing
