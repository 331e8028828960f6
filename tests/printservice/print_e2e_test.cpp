// A print job end to end: HTTP POST to the running server, the shared workbench, a
// private CUPS daemon with raw queues, and the virtual printers behind them.
#include "shell/server_host.h"
#include "support/cups_sandbox.h"
#include "support/hex_bytes.h"
#include "support/http_client.h"
#include "support/temp_dir.h"
#include "support/virtual_printer_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <future>
#include <map>

namespace mesaflux::testing {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const ByteString kInicio("\x1B\x32\x1B\x74\x02", 5);  // line spacing default, code page 850
const std::string kOk = R"({"message":"ok","status":"200"})";

// Appends the process id, so that queues on the shared CUPS daemon get names no other test process
// uses.
std::string Queue(const std::string& base) { return base + "_" + std::to_string(::getpid()); }

// Job body with a fixed host; the printer name is the CUPS queue name.
std::string Job(const std::string& text, const std::string& printer) {
    nlohmann::json j;
    j["textPrint"] = text;
    j["hostPrinter"] = "caixa-1";
    j["namePrinter"] = printer;
    return j.dump();
}

class PrintEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        cups = &CupsSandbox::Shared();
        cozinha = Queue("Cozinha");
        bar = Queue("Bar");
        // Each raw queue forwards to the port of one virtual printer, so the bytes the server
        // sends reach it unchanged.
        cups->AddRawQueue(cozinha, vpCozinha.Port());
        cups->AddRawQueue(bar, vpBar.Port());
        // Settings file and logs live in the temporary directory, so each test starts from none.
        shell::TServerConfig config((dir / "ServerPrintMesaflux.ini").string());
        // Port 0 leaves the port choice to the system; Post reads the actual one through
        // BoundPort.
        config.Porta = 0;
        config.PastaLogs = (dir / "logs").string();
        host = std::make_unique<shell::TServerHost>(config);
        ASSERT_TRUE(host->Iniciar()) << host->UltimoErro();
    }
    void TearDown() override {
        // The server is stopped before its queues are removed.
        host.reset();
        cups->RemoveQueue(cozinha);
        cups->RemoveQueue(bar);
    }

    HttpResult Post(const std::string& body) {
        return HttpCall(host->Server().BoundPort(), "POST", "/imprimir",
                        {{"Authorization", BasicAuth("userzelmor", "lufdag")}, {"Content-Type", "application/json"}},
                        body);
    }
    // Concatenates every file in the log folder, in directory order.
    std::string Log() {
        std::string all;
        for (const auto& e : fs::directory_iterator(dir / "logs")) all += ReadFile(e.path());
        return all;
    }

    CupsSandbox* cups = nullptr;
    TempDir dir{"e2e"};
    VirtualPrinterFixture vpCozinha, vpBar;
    std::string cozinha, bar;
    std::unique_ptr<shell::TServerHost> host;
};

TEST_F(PrintEndToEnd, TicketsArriveAsExactBytes) {
    // Centring pads 18 spaces on each side of the 6-character line, 42 columns in all; ESC ! 0x08
    // and ESC ! 0x00 turn bold on and off, and GS V 0 cuts the paper. In code page 850, 'ã' is
    // 0xC6 and 'à' is 0x85.
    struct Case {
        const char* name;
        std::string text;
        ByteString bytes;
    } cases[] = {
        {"centred bold and cut", "<ce><n>MESA 5</n></ce>\n</corte>",
         kInicio + std::string(18, ' ') + "\x1B\x21\x08" + "MESA 5" + ByteString("\x1B\x21\x00", 3) + std::string(18, ' ') + "\n" +
             ByteString("\x1D\x56\x00", 3) + "\n"},
        {"accents in code page 850", "Feijão à moda", kInicio + "Feij\xC6o \x85 moda\n"},
    };
    // Jobs received so far by the Cozinha printer; each case waits for one more and checks the
    // newest.
    size_t done = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResult r = Post(Job(c.text, cozinha));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, kOk);
        ++done;
        ASSERT_TRUE(vpCozinha->WaitForJobs(done, 20s)) << cups->ErrorLog();
        EXPECT_TRUE(SameBytes(c.bytes, vpCozinha->Jobs().at(done - 1)));
    }
    const std::string log = Log();
    // A log entry is the job JSON after "Imprimiu", closed by CRLF and a line of 70 dashes.
    EXPECT_NE(log.find(": - Imprimiu - " + Job("Feijão à moda", cozinha) + "\r\n" + std::string(70, '-')),
              std::string::npos)
        << log;
}

TEST_F(PrintEndToEnd, UnknownPrinterAndTheWorkbenchStateAJobLeaves) {
    const HttpResult r = Post(Job("x", "NaoExiste"));
    EXPECT_EQ(r.body, R"({"message":"impressora n\u00E3o encontrada","status":"404"})");
    EXPECT_NE(Log().find(": - impressora não encontrada - " + Job("x", "NaoExiste")), std::string::npos);
    // After the failed job the workbench still shows the unknown printer in the port box, with
    // model 1.
    const auto estado = host->Bancada()->Controles();
    EXPECT_EQ(estado.cbxPorta, "NaoExiste");
    EXPECT_EQ(estado.cbxModelo, 1);

    // The settings file follows the port box as it was before each job changed it.
    EXPECT_EQ(Post(Job("a", cozinha)).body, kOk);
    EXPECT_EQ(Post(Job("b", bar)).body, kOk);
    const std::string ini = ReadFile(dir / "ServerPrintMesaflux.ini");
    // After the Cozinha job and then the Bar job, the file holds Cozinha, the value the port box
    // had before the Bar job set it.
    EXPECT_NE(ini.find("\nPorta=" + cozinha + "\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Servidor]"), std::string::npos) << ini;
}

TEST_F(PrintEndToEnd, ConcurrentJobsOnTwoPrintersStayWholeAndApart) {
    constexpr int kJobs = 20;
    std::vector<std::future<HttpResult>> replies;
    std::map<std::string, int> expected;
    for (int i = 0; i < kJobs; ++i) {
        // Odd jobs go to Bar and even ones to Cozinha, 10 each; 30 numbered lines make the text of
        // every job unique.
        const std::string printer = i % 2 ? bar : cozinha;
        std::string text;
        for (int line = 0; line < 30; ++line) text += "JOB " + std::to_string(i) + " LINHA " + std::to_string(line) + "\n";
        // Each POST runs on its own thread, so the jobs overlap.
        replies.push_back(std::async(std::launch::async, [this, text, printer] { return Post(Job(text, printer)); }));
        // Expected tickets are counted by content and printer, so the comparison ignores arrival
        // order but catches a lost, duplicated, mixed or misrouted job.
        ++expected[kInicio + text + "|" + printer];
    }
    for (auto& f : replies) EXPECT_EQ(f.get().body, kOk);
    ASSERT_TRUE(vpCozinha->WaitForJobs(kJobs / 2, 60s)) << cups->ErrorLog();
    ASSERT_TRUE(vpBar->WaitForJobs(kJobs / 2, 60s)) << cups->ErrorLog();
    std::map<std::string, int> got;
    for (const auto& bytes : vpCozinha->Jobs()) ++got[bytes + "|" + cozinha];
    for (const auto& bytes : vpBar->Jobs()) ++got[bytes + "|" + bar];
    EXPECT_EQ(got, expected);

    // One entry per job, never interleaved: every entry line is followed by its separator.
    const std::string log = Log();
    size_t printed = 0;
    for (size_t p = log.find(": - Imprimiu - "); p != std::string::npos; p = log.find(": - Imprimiu - ", p + 1)) {
        ++printed;
        const size_t end = log.find("\r\n", p);
        // The 72 characters after the CRLF of an entry must be 70 dashes and a CRLF; another entry
        // there would mean two jobs wrote into each other.
        EXPECT_EQ(log.compare(end + 2, 72, std::string(70, '-') + "\r\n"), 0);
    }
    // Exactly one Imprimiu entry per job.
    EXPECT_EQ(printed, static_cast<size_t>(kJobs));
}

}  // namespace
}  // namespace mesaflux::testing
