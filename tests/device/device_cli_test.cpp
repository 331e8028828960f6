// The `mesaflux send`, `ports` and `virtual-printer` commands, run as programs.
#include "support/cups_sandbox.h"
#include "support/hex_bytes.h"
#include "support/process.h"
#include "support/pty_pair.h"
#include "support/temp_dir.h"
#include "support/virtual_printer_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <regex>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared for posix_spawn, which takes the environment to pass to the child.
extern char** environ;

namespace mesaflux::testing {
namespace {

using namespace std::chrono_literals;

// A ticket holding all 256 byte values between two fixed command sequences, so any byte altered or
// dropped on the way shows.
ByteString Ticket() {
    ByteString b("\x1B@", 2);
    for (int i = 0; i < 256; ++i) b += static_cast<char>(i);
    return b + "Mesa 5\n" + ByteString("\x1D\x56\x00", 3);
}

// Runs the built program's `send` command with the given arguments and standard input, with a
// 30-second limit.
RunResult Send(const std::vector<std::string>& args, const std::string& input = {}) {
    std::vector<std::string> argv{MESAFLUX_BINARY, "send"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, input, 30s);
}

TEST(CliSend, PutsAFileIntoARawQueueUnchanged) {
    auto& cups = CupsSandbox::Shared();
    VirtualPrinterFixture vp;
    // The raw queue points at the virtual printer's port, so the job goes through the spooler to
    // the fixture.
    cups.AddRawQueue("cli_bar", vp.Port());
    TempDir dir;
    WriteFile(dir / "ticket.bin", Ticket());
    auto r = Send({"--port", "RAW:cli_bar", "--document", "Mesa 5", (dir / "ticket.bin").string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // On failure, the spooler's error log is printed to explain a job that never arrived.
    EXPECT_TRUE(SameBytes(Ticket(), vp.WaitJob(1, 20s))) << cups.ErrorLog();
}

TEST(CliSend, UnknownPrinterFailsWithItsName) {
    // Called only to have the sandbox running, so the lookup reaches a spooler that has no such
    // queue.
    CupsSandbox::Shared();
    auto r = Send({"--port", "RAW:sem_fila"}, "x");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("Impressora não encontrada [sem_fila]"), std::string::npos) << r.Err;
}

TEST(CliSend, ReachesTcpSerialAndFilePorts) {
    VirtualPrinterFixture vp;
    // Here the bytes come from standard input rather than from a file argument.
    auto r = Send({"--port", vp.PortaTCP(), "--params", "SENDBYTESCOUNT=100"}, Ticket());
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(SameBytes(Ticket(), vp.WaitJob()));

    PtyPair pty;
    // The reader starts before the send, so the pty's master side is drained while the program
    // writes.
    auto reader = std::async(std::launch::async, [&] { return pty.ReadMaster(Ticket().size(), 10s); });
    r = Send({"--port", pty.SlavePath(), "--params", "BAUD=115200"}, Ticket());
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(SameBytes(Ticket(), reader.get()));

    TempDir dir;
    WriteFile(dir / "in.bin", Ticket());
    // Both a path with the "FILE:" prefix and a bare path must write the file at exactly that
    // path.
    for (const std::string& porta : {"FILE:" + (dir / "out.bin").string(), (dir / "OUT.TXT").string()}) {
        r = Send({"--port", porta, "--log", (dir / "dev.log").string(), (dir / "in.bin").string()});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
    }
    EXPECT_TRUE(SameBytes(Ticket(), ReadFile(dir / "out.bin")));
    EXPECT_TRUE(SameBytes(Ticket(), ReadFile(dir / "OUT.TXT")));
    // The device log records the file send with control bytes in bracketed form.
    EXPECT_NE(ReadFile(dir / "dev.log").find("EnviaStringArquivo([ESC]@[NUL][SOH]"), std::string::npos);
}

TEST(CliSend, ReportsBadPortsAndInput) {
    TempDir dir;
    auto r = Send({"--port", ""}, "x");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("Porta não definida"), std::string::npos) << r.Err;
    r = Send({"--port", (dir / "x.txt").string(), (dir / "missing.bin").string()});
    // A missing input file exits with 2, while the port errors exit with 1.
    EXPECT_EQ(r.ExitCode, 2);
    r = Send({"--port", "COM1", "--params", "BAUD=10"}, "x");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("Valor deve estar na faixa de 50 a 4000000."), std::string::npos) << r.Err;
    // A file port in a folder that does not exist fails instead of creating the folder.
    r = Send({"--port", (dir / "no/folder/x.txt").string()}, "x");
    EXPECT_EQ(r.ExitCode, 1);
}

TEST(CliPorts, ListsTheSpoolerQueuesWithTheDefaultMarked) {
    auto& cups = CupsSandbox::Shared();
    VirtualPrinterFixture vp;
    cups.AddRawQueue("ports_a", vp.Port());
    cups.AddRawQueue("ports_b", vp.Port());
    cups.SetDefault("ports_b");
    auto r = RunProgram({MESAFLUX_BINARY, "ports"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // The default queue carries a suffix, while the other one is listed bare.
    EXPECT_NE(r.Out.find("RAW:ports_a\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("RAW:ports_b  (padrão)\n"), std::string::npos) << r.Out;
}

TEST(CliVirtualPrinter, RecordsConnectionsAndStopsOnSignal) {
    TempDir dir;
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's standard output goes into the pipe so the test can read which port it listens
    // on; port 0 lets the system pick a free one.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string outDir = (dir / "rec").string();
    const char* argv[] = {MESAFLUX_BINARY, "virtual-printer", "--listen", "127.0.0.1:0", "--out", outDir.c_str(),
                          "--paper-out", "--answer", "1d f8 31=0090000000", nullptr};
    pid_t pid;
    ASSERT_EQ(::posix_spawn(&pid, MESAFLUX_BINARY, &fa, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);

    std::string said;
    std::smatch m;
    const std::regex listening(R"(Listening on 127\.0\.0\.1:(\d+)\n)");
    // Polls for up to about 10 seconds (100 rounds of 100 ms) until the listening line with the
    // port appears.
    for (int i = 0; i < 100 && !std::regex_search(said, m, listening); ++i) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buf[256];
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n > 0) said.append(buf, static_cast<std::size_t>(n));
        }
    }
    ASSERT_TRUE(std::regex_search(said, m, listening)) << said;
    const std::string porta = "TCP:127.0.0.1:" + m[1].str();

    auto r = Send({"--port", porta}, Ticket());
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    r = Send({"--port", porta}, "segundo");
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // The scripted answer is a healthy printer of another family.
    r = RunProgram({MESAFLUX_BINARY, "status", "--port", porta, "--model", "ppEscBematech"});
    EXPECT_EQ(r.Out, "Nennhum Erro encontrado\n") << r.Err;

    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Each connection is recorded as a numbered .bin file, and the second one also has a .txt copy
    // ending in a line break.
    EXPECT_TRUE(SameBytes(Ticket(), ReadFile(dir / "rec/0001.bin")));
    EXPECT_EQ(ReadFile(dir / "rec/0002.bin"), "segundo");
    EXPECT_EQ(ReadFile(dir / "rec/0002.txt"), "segundo\n");

    // An answer that is not valid hex is rejected with exit code 2 and quoted in the error.
    r = RunProgram({MESAFLUX_BINARY, "virtual-printer", "--out", outDir, "--answer", "1df8=zz"});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("resposta inválida: 1df8=zz"), std::string::npos) << r.Err;
}

}  // namespace
}  // namespace mesaflux::testing
