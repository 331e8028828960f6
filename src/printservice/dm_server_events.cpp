/*
 * Builds the server-events module with two events. `teste` fills its string output "result".
 * `imprimir` takes an in/out object "data", and its reply handler comes from the caller, with a
 * throwing handler used when none is given. ServerMethodClass wraps the constructor in a factory,
 * so each call yields a fresh module holding its own copy of the same handler.
 */
#include "printservice/dm_server_events.h"

#include <stdexcept>

namespace mesaflux::printservice {
using namespace mesaflux::server;

TDm_ServerEvents::TDm_ServerEvents(TReplyEvent imprimir)
    : TServerMethodModule("TDm_ServerEvents"), ServerEvents1(AddCollection("ServerEvents1")) {
    TServerEvent& teste = ServerEvents1.Add("teste");
    teste.EventName = "Teste";
    teste.JsonMode = TJsonMode::jmDataMode;
    teste.Params.push_back(TEventParamDef{TTypeObject::toParam, TObjectDirection::odOUT, TObjectValue::ovString,
                                          "result", "", false, ""});
    teste.OnReplyEvent = &TDm_ServerEvents::ServerEvents1EventsTesteReplyEvent;

    TServerEvent& print = ServerEvents1.Add("imprimir");
    print.EventName = "imprimir";
    print.JsonMode = TJsonMode::jmPureJSON;
    print.Params.push_back(TEventParamDef{TTypeObject::toParam, TObjectDirection::odINOUT, TObjectValue::ovObject,
                                          "data", "", false, ""});
    if (imprimir) {
        print.OnReplyEvent = std::move(imprimir);
    } else {
        // An empty handler is replaced so that the event fails with an exception instead of
        // calling an empty function.
        print.OnReplyEvent = [](TEventParams&, std::string&) {
            throw std::runtime_error("Serviço de impressão não disponível");
        };
    }
}

void TDm_ServerEvents::ServerEvents1EventsTesteReplyEvent(TEventParams& params, std::string& result) {
    // A missing "result" parameter is skipped, and the reply text itself is left empty.
    if (TEventParam* p = params.ItemsString("result")) p->SetAsString("hello Word");
    result.clear();
}

TServerMethodClass ServerMethodClass(TReplyEvent imprimir) {
    return [imprimir = std::move(imprimir)]() -> std::unique_ptr<TServerMethodModule> {
        return std::make_unique<TDm_ServerEvents>(imprimir);
    };
}

}  // namespace mesaflux::printservice
