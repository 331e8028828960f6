/*
 * Wires the configuration, the activity log, the printer workbench and the REST event server
 * together and starts them in a fixed order. Print jobs reach the workbench and the log through
 * lambdas that hold raw pointers. FServer is declared after FBancada and FLog, so it is destroyed
 * before them, and the destructor also stops it first.
 */
#include "shell/server_host.h"

#include "platform/paths.h"
#include "printservice/dm_server_events.h"
#include "printservice/imprimir_handler.h"

#include <exception>

namespace mesaflux::shell {

TServerHost::TServerHost(TServerConfig config)
    : FConfig(std::move(config)), FLog(std::make_unique<ActivityLog>(FConfig.PastaLogsEfetiva())) {}

TServerHost::~TServerHost() { Parar(); }

bool TServerHost::Iniciar() {
    FUltimoErro.clear();
    try {
        FLog->CriarPasta();
    } catch (const std::exception& e) {
        // Entries will go to standard output; the server still starts.
        FUltimoErro = e.what();
    }
    try {
        // Newly generated credentials are saved at once. A failed save is only logged, and the
        // server then starts with the hash held in memory.
        if (FConfig.GarantirCredenciais()) {
            try {
                FConfig.Save();
            } catch (const std::exception& e) {
                FLog->GeraLog(std::string("Erro ao gravar configurações - ") + e.what());
            }
        }
        // The workbench exists before the server, so no request can reach a missing printer.
        ActivityLog* log = FLog.get();
        FBancada = std::make_unique<workbench::TFrPosPrinterTeste>(
            FConfig.Arquivo(), [log](const std::string& line) { log->GeraLog(line); });
        try {
            // FormCreate reads the workbench's settings; a failure there is logged and start-up
            // goes on.
            FBancada->FormCreate();
        } catch (const std::exception& e) {
            FLog->GeraLog(std::string("Erro ao ler configurações - ") + e.what());
        }
        workbench::TFrPosPrinterTeste* bancada = FBancada.get();
        printservice::TPrintJobContext job{
            [bancada] { return bancada->BloquearTrabalho(); },
            [bancada](const std::string& printer) { return bancada->AtivarPosPrinter(printer); },
            [bancada](const std::string& text) { bancada->ImprimirPosPrinter(text); },
            [log](const std::string& line) { log->GeraLog(line); }};

        auto& s = FServer.Settings();
        s.ServicePort = FConfig.Porta;
        s.RequestTimeout = FConfig.TempoLimiteRequisicao;
        s.DefaultPage = {"Oi mundo"};
        s.PathTraversalRaiseError = true;
        s.CORS = false;
        s.RootPath = FConfig.PastaWebEfetiva();
        s.ProgramFolder = platform::PastaPrograma();
        s.HiddenFiles = {FConfig.Arquivo()};
        s.BodyLimit = FConfig.LimiteCorpo;
        // Credentials are built from the values ensured above, so a hash generated there is the
        // one requests are checked against.
        FServer.SetCredentials(std::make_shared<server::TBasicCredentials>(FConfig.Usuario, FConfig.SenhaHash));
        FServer.SetServerMethodClass(
            printservice::ServerMethodClass(printservice::ServerEvents1EventsimprimirReplyEvent(std::move(job))));
        FServer.SetActive(true);
    } catch (const std::exception& e) {
        FUltimoErro = e.what();
        FLog->GeraLog(std::string("Erro no create - ") + e.what());
    }
    FLog->GeraLog(FServer.Active() ? "API Ativa" : "API Inativa");
    return FServer.Active();
}

void TServerHost::Parar() {
    // Requests finish (and release the printer) before the workbench goes.
    FServer.SetActive(false);
}

}  // namespace mesaflux::shell
