// The server's own cost of one print job: a parsed POST /imprimir with the reference
// ticket through dispatch, credentials (accepted pair cached), parameters, the job's
// JSON, the printer set-up and the byte building, up to the bytes handed to the port,
// plus the activity-log line. The spooler itself is left out: the component's send is
// taken over in memory.
#include "posprinter/job_settings.h"
#include "posprinter/pos_printer.h"
#include "printservice/dm_server_events.h"
#include "printservice/imprimir_handler.h"
#include "server/request_handler.h"
#include "server/text_codec.h"
#include "shell/activity_log.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

namespace {

using namespace mesaflux;

// Reads the reference ticket from the fixtures folder beside this source file in binary mode, so
// its bytes and line endings reach the job unchanged; a missing file throws instead of measuring
// an empty ticket.
std::string Ticket() {
    const auto arquivo = std::filesystem::path(__FILE__).parent_path() / "fixtures" / "reference-ticket.txt";
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + arquivo.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything up to the loop is set-up outside the timing; each timed iteration is one
// handler.Handle call on a copy of the fully built request.
void BM_ImprimirPorRequisicao(benchmark::State& state) {
    const auto pasta = std::filesystem::temp_directory_path() / "mesaflux-imprimir-bench";
    std::filesystem::create_directories(pasta);
    shell::ActivityLog log((pasta / "logs").string());
    log.CriarPasta();
    posprinter::TPosPrinter pp;
    std::size_t enviados = 0;
    std::mutex trabalho;
    // The context hands the handler four callbacks in this order: a lock on one mutex, a printer
    // set-up whose string argument is ignored here, the print of the job's text, and the
    // activity-log line.
    printservice::TPrintJobContext ctx{
        [&] { return std::unique_lock<std::mutex>(trabalho); },
        [&](const std::string&) {
            // The component stays active after a job, so each set-up deactivates it before
            // applying the job configuration again and reactivating it.
            if (pp.Ativo()) pp.Desativar();
            posprinter::AplicarConfiguracaoDeTrabalho(pp, posprinter::ppEscPosEpson,
                                                      "FILE:" + (pasta / "saida.bin").string(), "");
            // The send hook keeps only the size of the bytes handed over and marks them handled,
            // so the output stays in memory instead of going to the FILE: port.
            pp.SetOnEnviarStringDevice([&](const std::string& dados, bool& tratado) {
                enviados = dados.size();
                tratado = true;
            });
            pp.Ativar();
            return true;
        },
        [&](const std::string& texto) {
            pp.Buffer().SetText(texto);
            pp.Imprimir("", false, true, true, 1);
        },
        [&](const std::string& linha) { log.GeraLog(linha); }};

    server::TServerSettings settings;
    // Only the password's hash is stored; the request sends the same pair both in its
    // Authorization header and in its user and password fields.
    auto credentials = std::make_shared<server::TBasicCredentials>(
        "userzelmor", server::TBasicCredentials::HashPassword("lufdag"));
    const server::TRequestHandler handler(
        settings, printservice::ServerMethodClass(printservice::ServerEvents1EventsimprimirReplyEvent(ctx)),
        credentials);

    nlohmann::json job;
    job["textPrint"] = Ticket();
    job["hostPrinter"] = "caixa-1";
    job["namePrinter"] = "Cozinha";
    server::HttpRequest request;
    request.method = "POST";
    request.target = "/imprimir";
    request.version = "HTTP/1.1";
    request.body = job.dump();
    request.headers = {{"Host", "192.168.0.10:8083"},
                       {"User-Agent", "PDV/2.1"},
                       {"Authorization", "Basic " + server::Base64Encode("userzelmor:lufdag")},
                       {"Content-Type", "application/json"},
                       {"Content-Length", std::to_string(request.body.size())}};
    request.user = "userzelmor";
    request.password = "lufdag";
    // Replies written early through this callback are dropped; only the reply filled by Handle is
    // checked.
    const server::WriteNow ignore = [](const server::HttpReply&) {};

    for (auto _ : state) {
        // A fresh copy each time, so whatever Handle does to its request never carries over to the
        // next iteration.
        server::HttpRequest r = request;
        server::HttpReply reply;
        handler.Handle(r, reply, ignore);
        // Any body other than this exact ok reply fails the run, with the reply body as the
        // message.
        if (reply.body != R"({"message":"ok","status":"200"})") state.SkipWithError(reply.body.c_str());
    }
    // This is the size of the last job's bytes, not a total over all iterations.
    state.counters["bytes_out"] = static_cast<double>(enviados);
    if (pp.Ativo()) pp.Desativar();
    // Deletes the temporary folder, including the activity logs written during the run.
    std::filesystem::remove_all(pasta);
}
BENCHMARK(BM_ImprimirPorRequisicao)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
