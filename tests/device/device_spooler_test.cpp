// Spooler ports through a private CUPS daemon whose raw queues feed virtual printers.
#include "device/device.h"

#include "platform/platform_error.h"
#include "platform/spooler.h"
#include "support/cups_sandbox.h"
#include "support/hex_bytes.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "support/virtual_printer_fixture.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <atomic>

namespace mesaflux::device {
namespace {

using namespace std::chrono_literals;
using testing::CupsSandbox;
using testing::SameBytes;
using testing::VirtualPrinterFixture;

// Adds the process id and a per-process counter, so queues made on the shared daemon by this run
// or another never share a name; the first call with "Cozinha" in process 4242 gives
// "Cozinha_4242_1".
std::string UniqueQueue(const std::string& base) {
    static std::atomic<int> n{0};
    return base + "_" + std::to_string(::getpid()) + "_" + std::to_string(++n);
}

// Every byte value from 0 to 255 once, NUL and high bytes included, so a path that treats the data
// as text or drops bytes shows up as a mismatch.
ByteString AllBytes() {
    ByteString b;
    for (int i = 0; i < 256; ++i) b += static_cast<char>(i);
    return b;
}

// Returns the exception text, or "(no error)" when f returns normally, so a test can compare the
// exact message in one expectation.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// Title of the newest job of a queue, as the spooler keeps it.
std::string LastJobTitle(const std::string& queue) {
    // Passing null makes the CUPS library go back to its default server before the jobs are asked
    // for.
    cupsSetServer(nullptr);
    cups_job_t* jobs = nullptr;
    int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    std::string title;
    // The highest job id counts as the newest; the title stays empty when the queue has no jobs.
    int newest = -1;
    for (int i = 0; i < n; ++i)
        if (jobs[i].id > newest) {
            newest = jobs[i].id;
            title = jobs[i].title ? jobs[i].title : "";
        }
    // cupsGetJobs2 allocated the array, which is freed here with the same count.
    cupsFreeJobs(n, jobs);
    return title;
}

TEST(DeviceSpooler, RawQueueReceivesTheExactBytesAsOneNamedJob) {
    auto& cups = CupsSandbox::Shared();
    VirtualPrinterFixture vp;
    const std::string fila = UniqueQueue("Cozinha");
    cups.AddRawQueue(fila, vp.Port());

    TDevice dev;
    // The prefix and the name in other letter case.
    dev.SetPorta("raw:" + std::string(fila).replace(0, 7, "COZINHA"));
    EXPECT_TRUE(dev.IsRawPort());
    // Printf-style, shell-style and non-ASCII characters must reach the spooler as the literal
    // title.
    dev.SetNomeDocumento("Pedido 42 %s $(id) ção");
    dev.Ativar();
    // 256 + 100000 + 3 bytes, ending in a cut command, must arrive byte for byte as job 1.
    const ByteString ticket = AllBytes() + ByteString(100000, 'z') + "\x1D\x56\x00";
    dev.EnviaString(ticket);
    EXPECT_TRUE(SameBytes(ticket, vp.WaitJob(1, 20s))) << cups.ErrorLog();
    // Nothing to print makes no job (the spooler refuses empty documents).
    EXPECT_NO_THROW(dev.EnviaString(""));
    // The empty send made no job, so this is job 2 on the printer.
    dev.EnviaString("segundo");
    EXPECT_EQ(vp.WaitJob(2, 20s), "segundo");
    dev.Desativar();
    EXPECT_EQ(LastJobTitle(fila), "Pedido 42 %s $(id) ção");

    // Without a name the job is called after the device.
    TDevice semNome;
    semNome.SetPorta("RAW:" + fila);
    semNome.Ativar();
    semNome.EnviaString("x");
    EXPECT_EQ(vp.WaitJob(3, 20s), "x");
    // The class name is the title when SetNomeDocumento was never called.
    EXPECT_EQ(LastJobTitle(fila), "TDevice");
}

TEST(DeviceSpooler, InstalledPrinterNameAloneIsASpoolerPort) {
    auto& cups = CupsSandbox::Shared();
    VirtualPrinterFixture vp;
    const std::string fila = UniqueQueue("balcao");
    cups.AddRawQueue(fila, vp.Port());
    TDevice dev;
    // The type comes from the installed queues: the exact name, the name in other case ("balcao"
    // is the 6-character base, replaced by "BALCAO"), and a name one character longer that no
    // queue has.
    EXPECT_EQ(dev.DeduzirTipoPorta(fila), dtRawPrinter);
    EXPECT_EQ(dev.DeduzirTipoPorta("BALCAO" + fila.substr(6)), dtRawPrinter);
    EXPECT_EQ(dev.DeduzirTipoPorta(fila + "x"), dtNenhum);
    // A port with no "raw:" prefix still prints through the queue of that name.
    dev.SetPorta(fila);
    dev.Ativar();
    dev.EnviaString("direto");
    EXPECT_EQ(vp.WaitJob(1, 20s), "direto");
}

TEST(DeviceSpooler, StarPrintsOnTheDefaultPrinter) {
    auto& cups = CupsSandbox::Shared();
    VirtualPrinterFixture outra, padrao;
    // "aaa" sorts before "zzz", so a port that took the first listed printer would hit filaOutra;
    // only using the default sends the job to padrao.
    const std::string filaOutra = UniqueQueue("aaa");
    const std::string filaPadrao = UniqueQueue("zzz");
    cups.AddRawQueue(filaOutra, outra.Port());
    cups.AddRawQueue(filaPadrao, padrao.Port());
    cups.SetDefault(filaPadrao);
    const auto lista = platform::ListPrinters();
    ASSERT_GE(lista.DefaultIndex, 0);
    EXPECT_EQ(lista.Names[static_cast<std::size_t>(lista.DefaultIndex)], filaPadrao);

    TDevice dev;
    dev.SetPorta("*");
    dev.Ativar();
    dev.EnviaString("no padrao");
    EXPECT_EQ(padrao.WaitJob(1, 20s), "no padrao");
    // outra must not have been contacted at all.
    EXPECT_EQ(outra->ConnectionCount(), 0u);
}

TEST(DeviceSpooler, StarWithoutDefaultUsesTheFirstPrinterAndFailsWithNone) {
    VirtualPrinterFixture primeira, segunda;
    // A fresh daemon starts with no queue, so "*" has nothing to choose from and Ativar fails with
    // the exact message below.
    CupsSandbox cups;  // a daemon of its own: no default printer, then no printer at all
    TDevice dev;
    dev.SetPorta("*");
    EXPECT_EQ(ErrorOf([&] { dev.Ativar(); }), "Erro Nenhuma impressora Padrão foi detectada");
    EXPECT_FALSE(dev.Ativo());

    // Added in reverse name order, so the first listed printer differs from the first one added.
    cups.AddRawQueue("b_segunda", segunda.Port());
    cups.AddRawQueue("a_primeira", primeira.Port());
    const auto lista = platform::ListPrinters();
    ASSERT_EQ(lista.Names.size(), 2u);
    // -1 means no default, so "*" falls back to the first listed name.
    EXPECT_EQ(lista.DefaultIndex, -1);
    dev.Ativar();
    ASSERT_EQ(lista.Names[0], "a_primeira");  // the spooler lists its queues by name
    dev.EnviaString("primeira");
    EXPECT_EQ(primeira.WaitJob(1, 20s), "primeira");
    EXPECT_EQ(segunda->ConnectionCount(), 0u);
}

TEST(DeviceSpooler, UnknownPrinterIsNotFoundAtActivationAndAtSend) {
    auto& cups = CupsSandbox::Shared();
    testing::TempDir dir;
    TDevice dev;
    dev.SetArqLOG((dir / "dev.log").string());
    // Shell and format characters must appear unchanged in both the error and the log.
    dev.SetPorta("RAW:nao existe; rm -rf / %n");
    EXPECT_EQ(ErrorOf([&] { dev.Ativar(); }), "Impressora não encontrada [nao existe; rm -rf / %n]");
    EXPECT_FALSE(dev.Ativo());
    // The log must hold the activation line, the index lookup and the exception text in that
    // order.
    EXPECT_TRUE(testing::HasInOrder(testing::LogTexts(dir / "dev.log"),
                                    {"Ativar - Porta:RAW:nao existe; rm -rf / %n", "GetPrinterRawIndex",
                                     "Exception: Impressora não encontrada [nao existe; rm -rf / %n]"}));

    // A queue removed after activation.
    VirtualPrinterFixture vp;
    const std::string fila = UniqueQueue("removida");
    cups.AddRawQueue(fila, vp.Port());
    dev.SetPorta("RAW:" + fila);
    dev.Ativar();
    // Ativar succeeded while the queue existed; the lookup is repeated at send time, so removing
    // the queue makes the send fail with the same message.
    cups.RemoveQueue(fila);
    EXPECT_EQ(ErrorOf([&] { dev.EnviaString("x"); }), "Impressora não encontrada [" + fila + "]");
    dev.Desativar();
}

TEST(DeviceSpooler, StoppedOrRejectingQueueIsAnErrorNeverSuccess) {
    auto& cups = CupsSandbox::Shared();
    VirtualPrinterFixture vp;
    const std::string fila = UniqueQueue("parada");
    cups.AddRawQueue(fila, vp.Port());
    TDevice dev;
    dev.SetPorta("RAW:" + fila);
    dev.Ativar();

    // A disabled queue makes the send throw kSpoolerStopped, with the queue name in the message.
    cups.Disable(fila);
    try {
        dev.EnviaString("retido");
        FAIL() << "a stopped queue took the job";
    } catch (const platform::ESpoolerError& e) {
        // "parada" is the base given to UniqueQueue, so it is part of the queue name.
        EXPECT_NE(std::string(e.what()).find("parada"), std::string::npos) << e.what();
        EXPECT_EQ(e.Code(), platform::kSpoolerStopped);
    }
    cups.Enable(fila);
    // Re-enabled but rejecting jobs: still an error, now with a different message.
    cups.Reject(fila);
    try {
        dev.EnviaString("recusado");
        FAIL() << "a rejecting queue took the job";
    } catch (const platform::ESpoolerError& e) {
        EXPECT_NE(std::string(e.what()).find("não está aceitando"), std::string::npos) << e.what();
    }
    cups.Accept(fila);
    dev.EnviaString("aceito");
    EXPECT_EQ(vp.WaitJob(1, 20s), "aceito");
    // Only the final job reached the printer; the two refused ones were not delivered later.
    EXPECT_EQ(vp->ConnectionCount(), 1u);
}

TEST(DeviceSpooler, SpoolerThatIsDownIsAnError) {
    auto& cups = CupsSandbox::Shared();
    VirtualPrinterFixture vp;
    const std::string fila = UniqueQueue("fora");
    cups.AddRawQueue(fila, vp.Port());
    TDevice dev;
    dev.SetPorta("RAW:" + fila);
    dev.Ativar();

    // Clients now look for the daemon at a socket that does not exist, so every spooler call
    // fails.
    cups.PointAt("/nonexistent-mesaflux/cups.sock");
    TDevice outro;
    outro.SetPorta("RAW:" + fila);
    EXPECT_THROW(outro.Ativar(), platform::ESpoolerError);
    // dev was activated earlier, yet sending still needs the spooler and throws.
    EXPECT_THROW(dev.EnviaString("perdido"), platform::ESpoolerError);
    EXPECT_EQ(outro.DeduzirTipoPorta(fila), dtNenhum);  // not installed as far as anyone can tell
    // The server setting goes back to the sandbox daemon, and the same device sends again without
    // being reactivated.
    cups.RestoreServer();

    dev.EnviaString("depois");
    // Job 1: nothing from the failed send reached the printer.
    EXPECT_EQ(vp.WaitJob(1, 20s), "depois");
}

}  // namespace
}  // namespace mesaflux::device
