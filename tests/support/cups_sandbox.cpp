/*
 * Runs a private cupsd for tests. It builds the folder tree and two configuration files in a temp
 * folder, forks, execs cupsd in the foreground, and waits until the Unix socket accepts a
 * connection. Then CUPS_SERVER is set to that socket, its old value is kept for the destructor,
 * and LPDEST and PRINTER are cleared. Queue changes go through lpadmin and the cups* tools via
 * Tool, which retries early failures. Stop sends SIGTERM and moves to SIGKILL after five seconds.
 */
#include "support/cups_sandbox.h"

#include "support/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mesaflux::testing {

namespace fs = std::filesystem;

namespace {

// True when a connection to the socket succeeds. A path that does not fit in sun_path along with
// its terminating zero is refused rather than cut short.
bool Answers(const std::string& socketPath) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof addr.sun_path) {
        ::close(fd);
        return false;
    }
    // Copies without a terminator; the zeroed rest of addr ends the path.
    socketPath.copy(addr.sun_path, socketPath.size());
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Gives an empty string when the file cannot be opened, so error messages can still be built.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

CupsSandbox::CupsSandbox() {
    const fs::path root = FDir.path();
    FSocket = (root / "cups.sock").string();
    const bool asRoot = ::geteuid() == 0;

    // cupsd refuses to run jobs as root: it runs them as lp, which must reach the tree.
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "ppd"}) fs::create_directories(root / sub);
    // As root, each folder gets owner root and group lp, full rights for owner and group, and
    // search only for others.
    if (asRoot) {
        const group* lp = ::getgrnam("lp");
        if (!lp) throw std::runtime_error("CUPS sandbox: no group lp on this machine");
        for (const auto& p : {root, root / "spool", root / "spool/tmp", root / "cache", root / "state", root / "log",
                              root / "ppd"}) {
            if (::chown(p.c_str(), 0, lp->gr_gid) < 0) throw std::runtime_error("CUPS sandbox: chown failed");
            fs::permissions(p, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_exec);
        }
    }
    // spool/tmp is writable by all with the sticky bit, as /tmp is, whether or not the program
    // runs as root.
    fs::permissions(root / "spool/tmp", fs::perms::all | fs::perms::sticky_bit);

    {
        std::ofstream files(root / "cups-files.conf");
        files << "ServerRoot " << root.string() << "\n"
              << "RequestRoot " << (root / "spool").string() << "\n"
              << "TempDir " << (root / "spool/tmp").string() << "\n"
              << "CacheDir " << (root / "cache").string() << "\n"
              << "StateDir " << (root / "state").string() << "\n"
              << "ErrorLog " << (root / "log/error_log").string() << "\n"
              << "AccessLog " << (root / "log/access_log").string() << "\n"
              << "PageLog " << (root / "log/page_log").string() << "\n"
              << "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nFileDevice No\n";
        if (asRoot) files << "User lp\nGroup lp\nSystemGroup root\n";
        std::ofstream conf(root / "cupsd.conf");
        // Listen names only the socket path. Every location is open and DefaultAuthType is None,
        // so the admin tools run without a password.
        conf << "Listen " << FSocket << "\n"
             << "LogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
             << "PreserveJobFiles No\n"
             << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
             << "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
             << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    }

    const std::string confPath = (root / "cupsd.conf").string();
    const std::string filesPath = (root / "cups-files.conf").string();
    const std::string outPath = (root / "log/cupsd.out").string();
    // Read before the fork so the child can compare it with its own parent.
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("CUPS sandbox: fork failed");
    if (pid == 0) {
        // The daemon dies with the test program even when the test crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would come; this check
        // covers that gap.
        if (::getppid() != parent) ::_exit(1);
        // If the file cannot be opened, the daemon keeps the inherited output.
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", confPath.c_str(), "-s", filesPath.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    FPid = pid;

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!Answers(FSocket)) {
        int status;
        // The daemon ended during startup; it is already reaped, so FPid is set to -1 before
        // throwing.
        if (::waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            throw std::runtime_error("CUPS sandbox: cupsd exited\n" + ReadAll(outPath) + ErrorLog());
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // A constructor that throws never runs its destructor, so the daemon is stopped here.
            Stop();
            throw std::runtime_error("CUPS sandbox: cupsd did not answer\n" + ReadAll(outPath) + ErrorLog());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // Saved only when set; otherwise the destructor removes CUPS_SERVER.
    if (const char* old = std::getenv("CUPS_SERVER")) FOldServer = old;
    ::setenv("CUPS_SERVER", FSocket.c_str(), 1);
    // The default printer must come from the sandbox alone.
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
}

CupsSandbox::~CupsSandbox() {
    Stop();
    if (FOldServer) ::setenv("CUPS_SERVER", FOldServer->c_str(), 1);
    else ::unsetenv("CUPS_SERVER");
}

CupsSandbox& CupsSandbox::Shared() {
    // Built on the first call and destroyed at program exit.
    static CupsSandbox sandbox;
    return sandbox;
}

void CupsSandbox::Stop() {
    if (FPid < 0) return;
    ::kill(FPid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status;
    while (::waitpid(FPid, &status, WNOHANG) != FPid) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Reset so that a later Stop, such as the destructor's, does nothing.
    FPid = -1;
}

void CupsSandbox::Tool(const std::vector<std::string>& argv) {
    RunResult r;
    // Right after start the daemon may still refuse a first request.
    for (int attempt = 0; attempt < 25; ++attempt) {
        r = RunProgram(argv, {}, std::chrono::seconds(20));
        if (r.ExitCode == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::string cmd;
    for (const auto& a : argv) cmd += a + " ";
    // The message carries the output of the last attempt.
    throw std::runtime_error("CUPS sandbox: " + cmd + "failed: " + r.Out + r.Err);
}

void CupsSandbox::AddRawQueue(const std::string& name, std::uint16_t port, const std::string& host) {
    // -E enables the queue and makes it accept jobs, and -m raw passes bytes through unfiltered to
    // the socket device at host:port.
    Tool({"/usr/sbin/lpadmin", "-p", name, "-E", "-v", "socket://" + host + ":" + std::to_string(port), "-m", "raw"});
}

void CupsSandbox::RemoveQueue(const std::string& name) { Tool({"/usr/sbin/lpadmin", "-x", name}); }
void CupsSandbox::SetDefault(const std::string& name) { Tool({"/usr/sbin/lpadmin", "-d", name}); }
void CupsSandbox::Disable(const std::string& name) { Tool({"/usr/sbin/cupsdisable", name}); }
void CupsSandbox::Enable(const std::string& name) { Tool({"/usr/sbin/cupsenable", name}); }
void CupsSandbox::Reject(const std::string& name) { Tool({"/usr/sbin/cupsreject", name}); }
void CupsSandbox::Accept(const std::string& name) { Tool({"/usr/sbin/cupsaccept", name}); }

// FOldServer is untouched, so the destructor still restores the value from before the sandbox.
void CupsSandbox::PointAt(const std::string& server) { ::setenv("CUPS_SERVER", server.c_str(), 1); }

void CupsSandbox::RestoreServer() { ::setenv("CUPS_SERVER", FSocket.c_str(), 1); }

std::string CupsSandbox::ErrorLog() const { return ReadAll(FDir.path() / "log/error_log"); }

}  // namespace mesaflux::testing
