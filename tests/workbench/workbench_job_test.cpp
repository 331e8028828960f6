// Print jobs through the workbench: activation for a spooler printer, the bytes that
// reach it through a private CUPS daemon, the state and settings file a job leaves,
// unknown printers, a settings file that cannot be written, and concurrent jobs.
#include "workbench/fr_pos_printer_teste.h"

#include "support/cups_sandbox.h"
#include "support/hex_bytes.h"
#include "support/temp_dir.h"
#include "support/virtual_printer_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace mesaflux::workbench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace posprinter;
using testing::CupsSandbox;
using testing::ReadFile;
using testing::SameBytes;
using testing::TempDir;
using testing::VirtualPrinterFixture;
using C = TControle;

// The pid and a per-process counter keep queue names apart between tests and between processes,
// e.g. "cozinha_4242_1".
std::string UniqueQueue(const std::string& base) {
    static std::atomic<int> n{0};
    return base + "_" + std::to_string(::getpid()) + "_" + std::to_string(++n);
}

// Epson initialisation with line spacing 0 and code page 850.
const ByteString kInicio("\x1B\x32\x1B\x74\x02", 5);

// Value of the first "\nkey=" anywhere in the text, whatever its section; a key on the very first
// line is not found. Example: "...\nColunas=20\n" with "Colunas" gives "20".
std::string ChaveIni(const std::string& texto, const std::string& chave) {
    const std::string marca = "\n" + chave + "=";
    const auto p = texto.find(marca);
    if (p == std::string::npos) return "(absent)";
    const auto fim = texto.find('\n', p + 1);
    return texto.substr(p + marca.size(), fim - p - marca.size());
}

class WorkbenchJob : public ::testing::Test {
protected:
    // Every test uses the one shared CUPS sandbox and adds its queues under unique names.
    void SetUp() override { cups = &CupsSandbox::Shared(); }

    // One job as the print handler runs it.
    bool Trabalho(TFrPosPrinterTeste& b, const std::string& printer, const std::string& texto) {
        // The guard lives until return, so activation and printing happen under it as one turn.
        auto trabalho = b.BloquearTrabalho();
        // A failed activation prints nothing.
        if (!b.AtivarPosPrinter(printer)) return false;
        b.ImprimirPosPrinter(texto);
        return true;
    }

    CupsSandbox* cups = nullptr;
    // Each test gets its own folder, so the settings file starts absent.
    TempDir dir{"trabalho"};
    std::string ini = (dir / "ServerPrintMesaflux.ini").string();
    std::mutex logMutex;
    std::vector<std::string> logLines;
    // Jobs run on several threads in the concurrent test, hence the mutex around the list.
    TFrPosPrinterTeste::TGeraLog geraLog = [this](const std::string& l) {
        std::lock_guard lock(logMutex);
        logLines.push_back(l);
    };
};

TEST_F(WorkbenchJob, JobPrintsEpsonBytesAndLeavesTheWorkbenchShowingIt) {
    VirtualPrinterFixture vp1, vp2;
    const std::string fila1 = UniqueQueue("cozinha"), fila2 = UniqueQueue("bar");
    cups->AddRawQueue(fila1, vp1.Port());
    cups->AddRawQueue(fila2, vp2.Port());

    TFrPosPrinterTeste bancada(ini, geraLog);
    bancada.FormCreate();
    const std::string antes = (dir / "antes.txt").string();
    // The port box holds a path before the job, to see what the job's settings write stores.
    bancada.AlterarTexto(C::cbxPorta, antes);
    bancada.AlterarNumero(C::seColunas, 20);  // the job prints with 48 columns all the same
    std::vector<std::string> sinais;
    bancada.Assinar([&](const TAlteracao& a) {
        if (a.Controle == C::bAtivar)
            sinais.push_back("bAtivar " + a.Texto + (a.Habilitado ? " on" : " off"));
        else if (a.Controle == C::btSerial)
            sinais.push_back(std::string("btSerial ") + (a.Habilitado ? "on" : "off"));
        else if (a.Controle == C::cbxModelo)
            sinais.push_back("cbxModelo " + std::to_string(a.Valor));
        else if (a.Controle == C::cbxPorta)
            sinais.push_back("cbxPorta " + a.Texto);
    });

    ASSERT_TRUE(Trabalho(bancada, fila1, "<ce><n>MESA 5</n></ce>\r\n</corte>")) << cups->ErrorLog();
    // <ce> pads 18 spaces on each side, <n> wraps the text in ESC ! 8 and ESC ! 0, and </corte>
    // sends GS V 0 after the line break.
    const ByteString esperado = kInicio + std::string(18, ' ') + "\x1B\x21\x08" + "MESA 5" +
                                std::string("\x1B\x21\x00", 3) + std::string(18, ' ') + "\n" +
                                std::string("\x1D\x56\x00", 3) + "\n";
    EXPECT_TRUE(SameBytes(esperado, vp1.WaitJob(1, 20s))) << cups->ErrorLog();
    // Activation disables the toggle, swaps its caption to Desativar, enables it again and then
    // shows the queue in the port box; no cbxModelo signal comes, as the model stays 1.
    EXPECT_EQ(sinais, (std::vector<std::string>{"bAtivar Ativar off", "btSerial off", "bAtivar Desativar off",
                                                "bAtivar Desativar on", "cbxPorta " + fila1}));

    // The port box shows the bare queue name, while the printer's port carries the RAW: prefix.
    TEstadoBancada e = bancada.Estado();
    EXPECT_EQ(e.Controles.cbxModelo, 1);
    EXPECT_EQ(e.Controles.cbxPorta, fila1);
    EXPECT_EQ(e.Controles.seColunas, 20);
    EXPECT_TRUE(bancada.PosPrinter1().Ativo());
    EXPECT_EQ(bancada.PosPrinter1().Porta(), "RAW:" + fila1);
    EXPECT_TRUE(bancada.PosPrinter1().CortaPapel());
    // The job's write holds the port box as it was before the job.
    EXPECT_EQ(ChaveIni(ReadFile(ini), "Porta"), antes);
    // The write also stores the columns box as the operator left it, not the 48 used for printing.
    EXPECT_EQ(ChaveIni(ReadFile(ini), "Colunas"), "20");

    // A second job for another printer closes the first one; its write stores the first
    // printer's bare name.
    ASSERT_TRUE(Trabalho(bancada, fila2, "Pedido 2\nação"));
    // The accented letters arrive as one byte each, not as their UTF-8 pairs.
    EXPECT_TRUE(SameBytes(kInicio + "Pedido 2\na\x87\xC6o\n", vp2.WaitJob(1, 20s))) << cups->ErrorLog();
    // The box held fila1 from the first job when this write ran.
    EXPECT_EQ(ChaveIni(ReadFile(ini), "Porta"), fila1);
    EXPECT_EQ(bancada.Controles().cbxPorta, fila2);
    // Nothing more reached the first printer.
    EXPECT_EQ(vp1->JobCount(), 1u);
    e = bancada.Estado();
    // The workbench's own log records closing the first printer.
    EXPECT_NE(std::find_if(e.mLog.begin(), e.mLog.end(),
                           [](const std::string& l) { return l.rfind("DESATIVAR - ", 0) == 0; }),
              e.mLog.end());
    // No error went to geraLog.
    EXPECT_TRUE(logLines.empty());

    // The operator's toggle closes what the job left open.
    bancada.bAtivarClick();
    EXPECT_FALSE(bancada.PosPrinter1().Ativo());
    EXPECT_EQ(bancada.Estado().bAtivarCaption, "Ativar");
}

TEST_F(WorkbenchJob, UnknownPrinterFailsTheActivation) {
    VirtualPrinterFixture vp;
    const std::string fila = UniqueQueue("caixa");
    cups->AddRawQueue(fila, vp.Port());
    TFrPosPrinterTeste bancada(ini, geraLog);
    bancada.FormCreate();
    // Model 0 is set so the check below shows the activation putting 1 back even though it fails.
    bancada.AlterarNumero(C::cbxModelo, 0);

    {
        auto trabalho = bancada.BloquearTrabalho();
        // The name with quotes, a slash and $(...) is taken as a plain, unknown printer name.
        EXPECT_FALSE(bancada.AtivarPosPrinter("nao existe \"/$(id)"));
    }
    TEstadoBancada e = bancada.Estado();
    EXPECT_EQ(e.bAtivarCaption, "Ativar");
    EXPECT_TRUE(e.bAtivarEnabled);
    EXPECT_TRUE(e.btSerialEnabled);
    EXPECT_EQ(e.Controles.cbxModelo, 1);
    // The port box keeps the requested name verbatim.
    EXPECT_EQ(e.Controles.cbxPorta, "nao existe \"/$(id)");
    EXPECT_FALSE(bancada.PosPrinter1().Ativo());
    // A failed activation writes no settings file.
    EXPECT_FALSE(fs::exists(ini));

    // After a good job, an unknown printer first closes the open one.
    ASSERT_TRUE(Trabalho(bancada, fila, "x"));
    EXPECT_EQ(vp.WaitJob(1, 20s), kInicio + "x\n");
    {
        auto trabalho = bancada.BloquearTrabalho();
        // This failure also closes the printer the good job left open.
        EXPECT_FALSE(bancada.AtivarPosPrinter("outra inexistente"));
    }
    e = bancada.Estado();
    EXPECT_FALSE(bancada.PosPrinter1().Ativo());
    EXPECT_EQ(e.bAtivarCaption, "Ativar");
    EXPECT_TRUE(e.btSerialEnabled);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(WorkbenchJob, SettingsFileThatCannotBeWrittenDoesNotStopTheJob) {
    VirtualPrinterFixture vp;
    const std::string fila = UniqueQueue("salao");
    cups->AddRawQueue(fila, vp.Port());
    // A plain file where the folder should be makes every settings write fail.
    testing::WriteFile(dir / "arquivo", "x");
    const std::string semPasta = (dir / "arquivo" / "ServerPrintMesaflux.ini").string();
    TFrPosPrinterTeste bancada(semPasta, geraLog);
    bancada.FormCreate();

    ASSERT_TRUE(Trabalho(bancada, fila, "<n>ok</n>"));
    // ESC ! 8, the text, ESC ! 0, then the line end.
    EXPECT_TRUE(SameBytes(kInicio + "\x1B\x21\x08ok" + std::string("\x1B\x21\x00\n", 4), vp.WaitJob(1, 20s)));
    // The failure is logged once with the writer's message, and the job goes on.
    EXPECT_EQ(logLines, (std::vector<std::string>{"Erro ao gravar configurações - Unable to write to " + semPasta}));
    const TEstadoBancada e = bancada.Estado();
    // The printer stays active after the job, as after a successful write.
    EXPECT_EQ(e.bAtivarCaption, "Desativar");
    EXPECT_FALSE(e.btSerialEnabled);
    EXPECT_TRUE(e.bAtivarEnabled);
}

TEST_F(WorkbenchJob, ConcurrentJobsOnTwoPrintersTakeTurns) {
    VirtualPrinterFixture vpA, vpB;
    const std::string filaA = UniqueQueue("a"), filaB = UniqueQueue("b");
    cups->AddRawQueue(filaA, vpA.Port());
    cups->AddRawQueue(filaB, vpB.Port());
    TFrPosPrinterTeste bancada(ini, geraLog);
    bancada.FormCreate();

    // Tickets large enough that two at once would mix on the way.
    const auto ticket = [](int t, int k) {
        std::string s;
        // 300 numbered lines per ticket, each tagged with thread and job, so a mixed or cut ticket
        // cannot equal any expected one.
        for (int i = 0; i < 300; ++i) s += "T" + std::to_string(t) + " J" + std::to_string(k) + " L" + std::to_string(i) + "\n";
        return s;
    };
    constexpr int kThreads = 6, kJobs = 2;
    std::map<std::string, std::vector<ByteString>> esperado;
    std::atomic<int> falhas{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kJobs; ++k)
            esperado[(t + k) % 2 ? filaB : filaA].push_back(kInicio + ticket(t, k));
        threads.emplace_back([&, t] {
            for (int k = 0; k < kJobs; ++k) {
                try {
                    // A failed activation and any exception both count as failures.
                    if (!Trabalho(bancada, (t + k) % 2 ? filaB : filaA, ticket(t, k))) ++falhas;
                } catch (const std::exception&) {
                    ++falhas;
                }
            }
        });
    }
    // The operator's toggle takes turns with the jobs.
    std::thread operador([&] {
        for (int i = 0; i < 4; ++i) {
            try {
                // Errors from the toggle are ignored; only the jobs are checked.
                bancada.bAtivarClick();
            } catch (const std::exception&) {
            }
        }
    });
    for (auto& th : threads) th.join();
    operador.join();
    EXPECT_EQ(falhas, 0);

    // vp points to the fixture, so vp->WaitJob is the fixture's call and (*vp)-> reaches the
    // printer itself.
    for (auto [fila, vp] : {std::pair{filaA, &vpA}, std::pair{filaB, &vpB}}) {
        SCOPED_TRACE(fila);
        auto& lista = esperado[fila];
        // Waits for the last expected connection; an empty result means fewer arrived within 60 s.
        ASSERT_FALSE(vp->WaitJob(lista.size(), 60s).empty()) << cups->ErrorLog();
        // The operator's toggle opens the printer but sends nothing: no job of its own.
        std::vector<ByteString> recebidos = (*vp)->Jobs();
        // Arrival order depends on scheduling, so both lists are sorted before comparing.
        std::sort(recebidos.begin(), recebidos.end());
        std::sort(lista.begin(), lista.end());
        EXPECT_EQ(recebidos.size(), lista.size());
        EXPECT_TRUE(recebidos == lista) << "a ticket arrived mixed or cut";
    }
}

}  // namespace
}  // namespace mesaflux::workbench
