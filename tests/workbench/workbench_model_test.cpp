// The workbench model without print jobs: design state, reading the settings file into
// the controls and the printer, the operator's changes, the activate toggle on a file
// port, the change notices and the event memo.
#include "workbench/fr_pos_printer_teste.h"

#include "device/device.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace mesaflux::workbench {
namespace {

namespace fs = std::filesystem;
using namespace posprinter;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using C = TControle;

// Each test gets a fresh temporary directory, a settings path inside it and a model whose callback
// collects lines; members start in declaration order, so dir and ini are ready before bancada
// receives the path.
class WorkbenchModel : public ::testing::Test {
protected:
    TempDir dir{"bancada"};
    std::string ini = (dir / "ServerPrintMesaflux.ini").string();
    // The callback locks this around every push, so lines that arrive from any thread are appended
    // one at a time.
    std::mutex logMutex;
    std::vector<std::string> logLines;
    // The model is built only from the settings path and this line sink; the activate test expects
    // the sink to stay empty even after the printer has traced to the memo and the log file.
    TFrPosPrinterTeste bancada{ini, [this](const std::string& l) {
                                   std::lock_guard lock(logMutex);
                                   logLines.push_back(l);
                               }};

    // Shortcut to the printer that the model owns, so assertions can compare what the controls
    // show with what the printer actually holds.
    TPosPrinter& pp() { return bancada.PosPrinter1(); }
};

TEST_F(WorkbenchModel, FirstStartWithoutFileShowsThePrinterDefaults) {
    // As designed, before anything is read.
    TEstadoBancada e = bancada.Estado();
    // A default-constructed settings record is the design state, with cbxModelo at -1 until
    // something is read.
    EXPECT_EQ(e.Controles, TConfiguracoesBancada{});
    EXPECT_EQ(e.Controles.edLog, "PosPrinter.log");
    EXPECT_EQ(e.Controles.cbxModelo, -1);
    EXPECT_EQ(pp().Modelo(), ppEscPosEpson);
    EXPECT_EQ(pp().Device().NomeDocumento(), "PosPrinterDemo");
    EXPECT_FALSE(pp().CortaPapel());
    EXPECT_TRUE(pp().VerificarImpressora());
    EXPECT_EQ(pp().LinhasEntreCupons(), 0);

    // No settings file exists here, so the controls take the printer's own values: model index 1
    // is ppEscPosEpson and page-code index 2 is pc850 in the item lists checked below.
    bancada.FormCreate();
    e = bancada.Estado();
    TConfiguracoesBancada esperado;
    esperado.cbxModelo = 1;
    esperado.cbCortarPapel = false;
    esperado.edLog = "";  // the printer has no log file yet
    esperado.cbxPagCodigo = 2;
    esperado.seBarrasLargura = 0;
    esperado.seLogoFatorX = 1;
    esperado.seLogoFatorY = 1;
    EXPECT_EQ(e.Controles, esperado);
    EXPECT_EQ(e.bAtivarCaption, "Ativar");
    EXPECT_TRUE(e.bAtivarEnabled);
    EXPECT_TRUE(e.btSerialEnabled);
    EXPECT_FALSE(e.btSerialVisible);
    EXPECT_TRUE(e.JanelaEnabled);
    EXPECT_FALSE(fs::exists(ini)) << "nothing is written before the first activation";

    EXPECT_EQ(e.cbxModeloItens,
              (std::vector<std::string>{"ppTexto", "ppEscPosEpson", "ppEscBematech", "ppEscDaruma", "ppEscVox",
                                        "ppEscDiebold", "ppEscEpsonP2", "ppCustomPos", "ppEscPosStar"}));
    EXPECT_EQ(e.cbxPagCodigoItens,
              (std::vector<std::string>{"pcNone", "pc437", "pc850", "pc852", "pc860", "pcUTF8", "pc1252"}));
    // The port list has fixed entries starting at LPT1, entries that begin with "RAW:" in the
    // middle, and five Unix-style entries at the end.
    const auto& portas = e.cbxPortaItens;
    const auto lpt1 = std::find(portas.begin(), portas.end(), "LPT1");
    ASSERT_NE(lpt1, portas.end());
    EXPECT_EQ(std::vector<std::string>(lpt1, lpt1 + 5),
              (std::vector<std::string>{"LPT1", "LPT2", "\\\\localhost\\Epson", "c:\\temp\\ecf.txt",
                                        "TCP:192.168.0.31:9100"}));
    // At least ten items are needed for portas.end() - 5 to be a valid position.
    ASSERT_GE(portas.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(portas.end() - 5, portas.end()),
              (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1", "/tmp/ecf.txt"}));
    EXPECT_TRUE(std::all_of(lpt1 + 5, portas.end() - 5, [](const std::string& p) { return p.rfind("RAW:", 0) == 0; }));
}

TEST_F(WorkbenchModel, ReadingRunsTheChangeHandlersOfSpinEditsOnly) {
    // Several values lie outside their control bounds on purpose: EspacoEntreLinhas 400,
    // ErrorLevel 9, KC1 200, FatorX 0 and TempoOff 10.
    WriteFile(ini,
              "[PosPrinter]\nModelo=0\nPorta=/dev/ttyS0\nDeviceParams=BAUD=19200 PARITY=E\nColunas=32\n"
              "EspacoEntreLinhas=400\nLinhasPular=5\nCortarPapel=1\nIgnorarTags=1\nArqLog=trace.log\n"
              "PaginaDeCodigo=4\n[Barras]\nLargura=3\nHRI=1\n[QRCode]\nTipo=1\nErrorLevel=9\n"
              "[Logo]\nKC1=200\nFatorX=0\n[Gaveta]\nNumero=2\nTempoOn=100\nTempoOff=10\nSinalInvertido=1\n");
    bancada.FormCreate();
    const TConfiguracoesBancada c = bancada.Controles();

    // Spin edits show their values within bounds and pass them to the printer at once.
    EXPECT_EQ(c.seColunas, 32);
    EXPECT_EQ(pp().ColunasFonteNormal(), 32);
    // 400 is cut to 255, and the printer receives the cut value, not the raw value from the file.
    EXPECT_EQ(c.seEspLinhas, 255);
    EXPECT_EQ(pp().EspacoEntreLinhas(), 255);
    EXPECT_EQ(pp().LinhasEntreCupons(), 5);
    EXPECT_EQ(pp().ConfigBarras().LarguraLinha(), 3);
    EXPECT_EQ(pp().ConfigQRCode().Tipo(), 1);
    // ErrorLevel 9 becomes 3 in both the control and the printer.
    EXPECT_EQ(c.seQRCodeErrorLevel, 3);
    EXPECT_EQ(pp().ConfigQRCode().ErrorLevel(), 3);
    // KC1 200 is cut to 126.
    EXPECT_EQ(c.seLogoKC1, 126);
    EXPECT_EQ(pp().ConfigLogo().KeyCode1(), 126);
    // FatorX 0 is raised to 1.
    EXPECT_EQ(c.seLogoFatorX, 1);
    // Numero 2 is within bounds and kept; the operator test shows that 7 is also cut to 2.
    EXPECT_EQ(c.seGavetaNum, 2);
    EXPECT_EQ(pp().ConfigGaveta().TempoON(), 100);
    // TempoOff 10 is raised to 50 before it reaches the printer.
    EXPECT_EQ(c.seGavetaTempoOFF, 50);
    EXPECT_EQ(pp().ConfigGaveta().TempoOFF(), 50);

    // Lists and check boxes wait for the next activation; "Invertido" never reaches it.
    EXPECT_EQ(c.cbxModelo, 0);
    // Modelo=0 shows in the list, but the printer keeps ppEscPosEpson until the next activation.
    EXPECT_EQ(pp().Modelo(), ppEscPosEpson);
    // Index 4 is shown, while the printer stays at pc850.
    EXPECT_EQ(c.cbxPagCodigo, 4);
    EXPECT_EQ(pp().PaginaDeCodigo(), pc850);
    EXPECT_TRUE(c.cbCortarPapel);
    EXPECT_FALSE(pp().CortaPapel());
    EXPECT_TRUE(c.cbIgnorarTags);
    EXPECT_FALSE(pp().IgnorarTags());
    EXPECT_TRUE(c.cbHRI);
    EXPECT_FALSE(pp().ConfigBarras().MostrarCodigo());
    EXPECT_TRUE(c.cbGavetaSinalInvertido);
    EXPECT_FALSE(pp().ConfigGaveta().SinalInvertido());
    EXPECT_EQ(c.edLog, "trace.log");
    // The log name is shown, but the printer has none until activation.
    EXPECT_EQ(pp().ArqLOG(), "");

    // The port is applied at once, the serial button shows for a serial port, and the
    // device takes its parameter string.
    EXPECT_EQ(c.cbxPorta, "/dev/ttyS0");
    EXPECT_EQ(pp().Porta(), "/dev/ttyS0");
    EXPECT_TRUE(bancada.Estado().btSerialVisible);
    // The parameter string "BAUD=19200 PARITY=E" is parsed by the device.
    EXPECT_EQ(pp().Device().Baud(), 19200);
    // The control shows the device's own rendering of the parameters, which need not match the
    // text in the file.
    EXPECT_EQ(c.DeviceParams, pp().Device().ParamsString());

    // A relative log file lies beside the settings file.
    EXPECT_EQ(bancada.ArquivoLogImpressora(), (dir / "trace.log").string());

    // A list index outside its list reads as the printer's own value.
    WriteFile(ini, "[PosPrinter]\nModelo=9\nPaginaDeCodigo=-1\n");
    // Modelo=9 is past the nine-item list and -1 is below it, so both fall back to the printer's
    // current indexes: 1 (ppEscPosEpson) and 2 (pc850).
    bancada.LerConfiguracoes();
    EXPECT_EQ(bancada.Controles().cbxModelo, 1);
    EXPECT_EQ(bancada.Controles().cbxPagCodigo, 2);
}

TEST_F(WorkbenchModel, OperatorChangesFollowTheChangeRules) {
    bancada.FormCreate();
    bancada.AlterarNumero(C::seColunas, 40);
    EXPECT_EQ(pp().ColunasFonteNormal(), 40);
    // 0 is below the minimum of 1, so both the control and the printer get 1.
    bancada.AlterarNumero(C::seColunas, 0);
    EXPECT_EQ(bancada.Controles().seColunas, 1);
    EXPECT_EQ(pp().ColunasFonteNormal(), 1);
    bancada.AlterarNumero(C::seGavetaTempoON, 120);
    EXPECT_EQ(pp().ConfigGaveta().TempoON(), 120);
    // 7 is above the maximum and is cut to 2.
    bancada.AlterarNumero(C::seGavetaNum, 7);
    EXPECT_EQ(bancada.Controles().seGavetaNum, 2);

    // Ticking "Cortar Papel" waits for the activation; picking a model applies it.
    bancada.AlterarMarcado(C::cbCortarPapel, true);
    EXPECT_FALSE(pp().CortaPapel());
    // Unlike reading the file, picking a model as the operator applies it at once; index 0 is
    // ppTexto.
    bancada.AlterarNumero(C::cbxModelo, 0);
    EXPECT_EQ(pp().Modelo(), ppTexto);
    // Index 6 is pc1252.
    bancada.AlterarNumero(C::cbxPagCodigo, 6);
    EXPECT_EQ(pp().PaginaDeCodigo(), pc1252);

    // The port box shows the device's own form of the name.
    bancada.AlterarTexto(C::cbxPorta, "com2");
    EXPECT_EQ(bancada.Controles().cbxPorta, "COM2");
    EXPECT_TRUE(bancada.Estado().btSerialVisible);
    // A file path is not serial, so the serial button hides.
    bancada.AlterarTexto(C::cbxPorta, (dir / "saida.txt").string());
    EXPECT_FALSE(bancada.Estado().btSerialVisible);
    // The log name is only passed on at activation.
    bancada.AlterarTexto(C::edLog, "outro.log");
    EXPECT_EQ(pp().ArqLOG(), "");

    // Wrong control kinds throw: the number 9 is outside the model list (reading the file falls
    // back instead), cbHRI takes no number, seColunas takes no text, and bAtivar cannot be ticked.
    EXPECT_THROW(bancada.AlterarNumero(C::cbxModelo, 9), std::invalid_argument);
    EXPECT_THROW(bancada.AlterarNumero(C::cbHRI, 1), std::invalid_argument);
    EXPECT_THROW(bancada.AlterarTexto(C::seColunas, "1"), std::invalid_argument);
    EXPECT_THROW(bancada.AlterarMarcado(C::bAtivar, true), std::invalid_argument);
}

TEST_F(WorkbenchModel, ActivateToggleOnAFilePort) {
    bancada.FormCreate();
    const std::string saida = (dir / "saida.txt").string();
    bancada.AlterarTexto(C::cbxPorta, saida);
    bancada.AlterarMarcado(C::cbCortarPapel, true);
    bancada.AlterarMarcado(C::cbHRI, true);
    // Index 1 is pc437.
    bancada.AlterarNumero(C::cbxPagCodigo, 1);
    bancada.AlterarTexto(C::edLog, "PosPrinter.log");
    std::vector<bool> janela;
    // Only Janela notices are kept, to trace the window being disabled and then enabled again
    // around activation.
    bancada.Assinar([&](const TAlteracao& a) {
        if (a.Controle == C::Janela) janela.push_back(a.Habilitado);
    });

    // Activation applies every pending control: cut, HRI, page code and the log file.
    bancada.bAtivarClick();
    EXPECT_TRUE(pp().Ativo());
    EXPECT_TRUE(pp().CortaPapel());
    EXPECT_TRUE(pp().ConfigBarras().MostrarCodigo());
    EXPECT_EQ(pp().PaginaDeCodigo(), pc437);
    // The relative log name is resolved beside the settings file.
    EXPECT_EQ(pp().ArqLOG(), (dir / "PosPrinter.log").string());
    TEstadoBancada e = bancada.Estado();
    EXPECT_EQ(e.bAtivarCaption, "Desativar");
    EXPECT_FALSE(e.btSerialEnabled);
    EXPECT_TRUE(e.JanelaEnabled);
    // The window is disabled while activating and re-enabled afterwards, giving exactly two
    // notices.
    EXPECT_EQ(janela, (std::vector<bool>{false, true}));
    // The settings file is first written here, on a successful activation.
    const std::string texto = ReadFile(ini);
    EXPECT_NE(texto.find("\nPorta=" + saida + "\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("\nCortarPapel=1\n"), std::string::npos);
    EXPECT_NE(texto.find("\nArqLog=PosPrinter.log\n"), std::string::npos);
    // The trace went to the memo and, beside the settings file, to the log file.
    EXPECT_NE(std::find_if(e.mLog.begin(), e.mLog.end(),
                           [](const std::string& l) { return l.rfind("ATIVAR - ", 0) == 0; }),
              e.mLog.end());
    EXPECT_NE(ReadFile(dir / "PosPrinter.log").find("ATIVAR - "), std::string::npos);

    // While active the port cannot change: the box goes back to the printer's port.
    EXPECT_THROW(bancada.AlterarTexto(C::cbxPorta, (dir / "outra.txt").string()), std::exception);
    // The rejected change is undone: the box goes back to the printer's current port.
    EXPECT_EQ(bancada.Controles().cbxPorta, saida);

    // A second click deactivates and frees the port and serial button.
    bancada.bAtivarClick();
    EXPECT_FALSE(pp().Ativo());
    e = bancada.Estado();
    EXPECT_EQ(e.bAtivarCaption, "Ativar");
    EXPECT_TRUE(e.btSerialEnabled);

    // A failed activation: the error goes on, the window is enabled again, nothing is written.
    bancada.AlterarTexto(C::cbxPorta, "");
    const std::string antes = ReadFile(ini);
    // An empty port makes activation throw, and the exception reaches the caller.
    EXPECT_THROW(bancada.bAtivarClick(), std::exception);
    e = bancada.Estado();
    EXPECT_FALSE(pp().Ativo());
    EXPECT_EQ(e.bAtivarCaption, "Ativar");
    EXPECT_TRUE(e.btSerialEnabled);
    EXPECT_TRUE(e.JanelaEnabled);
    // The controls keep what the operator set; the model index is still 1.
    EXPECT_EQ(e.Controles.cbxModelo, 1);
    // A failed activation leaves the settings file byte for byte as before.
    EXPECT_EQ(ReadFile(ini), antes);
    // None of the traces written in this test went through the constructor's line sink.
    EXPECT_TRUE(logLines.empty());
}

TEST_F(WorkbenchModel, ObserversHearEachChangeOnTheChangingThread) {
    bancada.FormCreate();
    std::vector<TAlteracao> vistos;
    std::vector<std::thread::id> threads;
    // Assinar returns an id that is later used to cancel this observer.
    const std::size_t id = bancada.Assinar([&](const TAlteracao& a) {
        vistos.push_back(a);
        threads.push_back(std::this_thread::get_id());
        // The state is readable from inside a notice.
        if (a.Controle == C::seColunas) {
            // Reading the state from inside a notice works and already shows the new value.
            EXPECT_EQ(bancada.Estado().Controles.seColunas, a.Valor);
        }
    });
    // The notice runs on the thread that made the change, here a separate one.
    std::thread([&] { bancada.AlterarNumero(C::seColunas, 60); }).join();
    // Setting the same value again sends no notice.
    bancada.AlterarNumero(C::seColunas, 60);  // no change, no notice
    bancada.AlterarTexto(C::edLog, "x.log");
    ASSERT_EQ(vistos.size(), 2u);
    EXPECT_EQ(vistos[0].Controle, C::seColunas);
    EXPECT_EQ(vistos[0].Valor, 60);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(vistos[1].Controle, C::edLog);
    EXPECT_EQ(vistos[1].Texto, "x.log");
    EXPECT_EQ(threads[1], std::this_thread::get_id());

    // After cancelling, the change to 61 is not heard.
    bancada.CancelarAssinatura(id);
    bancada.AlterarNumero(C::seColunas, 61);
    EXPECT_EQ(vistos.size(), 2u);
}

TEST_F(WorkbenchModel, EventMemoSplitsLinesAndKeepsTheRecentOnes) {
    std::vector<std::string> notados;
    bancada.Assinar([&](const TAlteracao& a) {
        if (a.Controle == C::mLog) notados.push_back(a.Texto);
    });
    // The guard returned by BloquearTrabalho is held in trabalho until the test ends.
    auto trabalho = bancada.BloquearTrabalho();
    // Both "\r\n" and "\n" split lines, giving three memo entries and three mLog notices.
    pp().GravarLog("um\r\ndois\nxtres");
    EXPECT_EQ(bancada.Estado().mLog, (std::deque<std::string>{"um", "dois", "xtres"}));
    EXPECT_EQ(notados, (std::vector<std::string>{"um", "dois", "xtres"}));
    // The three earlier lines plus kMaxLinhasLog new ones overflow the memo, so the oldest three
    // are dropped and "linha 0" becomes the front.
    for (std::size_t i = 0; i < TFrPosPrinterTeste::kMaxLinhasLog; ++i) pp().GravarLog("linha " + std::to_string(i));
    const auto memo = bancada.Estado().mLog;
    ASSERT_EQ(memo.size(), TFrPosPrinterTeste::kMaxLinhasLog);
    EXPECT_EQ(memo.front(), "linha 0");
    EXPECT_EQ(memo.back(), "linha " + std::to_string(TFrPosPrinterTeste::kMaxLinhasLog - 1));
}

}  // namespace
}  // namespace mesaflux::workbench
