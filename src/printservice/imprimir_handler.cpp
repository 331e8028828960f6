/*
 * Turns the `imprimir` event into a print job. The handler parses the body, requires the three
 * text keys and rejects empty values. Then, under the job lock, it activates the named printer and
 * prints, replying through RespostaJob and logging each outcome. Format errors before the lock are
 * thrown to the caller; later failures become a status in the reply.
 */
#include "printservice/imprimir_handler.h"

#include "printservice/job_json.h"

#include <stdexcept>

namespace mesaflux::printservice {
namespace {

void Imprimir(const TPrintJobContext& ctx, server::TEventParams& params, std::string& result) {
    const server::TEventParam* body = params.ItemsString("UNDEFINED");
    if (!body) {
        result = RespostaJob("Arquivo Json Inválido - ", "400");
        ctx.GeraLog("Arquivo Json Inválido - ");
        return;
    }
    // LerJson, the non-object check and the missing-key check all throw outside the try below, so
    // these errors reach the event's caller instead of becoming a reply.
    const JsonObject request = LerJson(body->AsString());
    if (!request.is_object()) throw std::runtime_error("Arquivo Json Inválido - o corpo não é um objeto JSON");
    std::string texts[3];
    const char* keys[3] = {"textPrint", "hostPrinter", "namePrinter"};
    for (int i = 0; i < 3; ++i) {
        bool found = false;
        texts[i] = TextoMembro(request, keys[i], &found);
        if (!found) throw std::runtime_error(std::string("Arquivo Json Inválido - falta a chave \"") + keys[i] + "\"");
    }
    const std::string pedido = EscreverJson(request, false);
    const std::string& textPrint = texts[0];
    const std::string& namePrinter = texts[2];
    // The values are checked in order, and the first empty one answers. For example,
    // {"textPrint":"x","hostPrinter":5,"namePrinter":{}} gives host "5" and name "", so the reply
    // is "name vazio" with 422.
    struct Empty { const std::string& text; const char* message; const char* log; } checks[] = {
        {texts[0], "text vazio", "textprint vazio - "},
        {texts[1], "host vazio", "host vazio - "},
        {texts[2], "name vazio", "name vazio - "},
    };
    for (const auto& check : checks) {
        if (check.text.empty()) {
            result = RespostaJob(check.message, "422");
            ctx.GeraLog(check.log + pedido);
            return;
        }
    }

    // Outer guard: whatever the inner guards let through.
    try {
        std::unique_lock<std::mutex> job = ctx.BloquearTrabalho();
        if (!ctx.AtivarPosPrinter(namePrinter)) {
            ctx.GeraLog("impressora não encontrada - " + pedido);
            result = RespostaJob("impressora não encontrada", "404");
            return;
        }
        // The inner and middle guards answer the same way; the middle one only catches
        // what the inner one's own handling raises.
        auto failed = [&](const std::string& message) {
            ctx.GeraLog("error - " + message + " - " + pedido);
            result = RespostaJob("error", "500");
        };
        try {
            try {
                ctx.ImprimirPosPrinter(textPrint);
                // The lock is released right after printing, so logging and the reply do not hold
                // up the next job. If printing throws, the lock stays held until `job` leaves
                // scope.
                job.unlock();
                ctx.GeraLog("Imprimiu - " + pedido);
                result = RespostaJob("ok", "200");
            } catch (const std::exception& e) {
                failed(e.what());
            }
        } catch (const std::exception& e) {
            failed(e.what());
        }
    } catch (const std::exception& e) {
        // Catches failures of the lock, the activation or the logging inside `failed`. The reply
        // carries the exception text and the request.
        result = RespostaJob(std::string(e.what()) + " - " + pedido, "500");
        ctx.GeraLog(std::string("Exception - ") + e.what() + " - " + pedido);
    }
}

}  // namespace

server::TReplyEvent ServerEvents1EventsimprimirReplyEvent(TPrintJobContext context) {
    return [ctx = std::move(context)](server::TEventParams& params, std::string& result) {
        Imprimir(ctx, params, result);
    };
}

}  // namespace mesaflux::printservice
