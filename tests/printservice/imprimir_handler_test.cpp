// Outcomes of the print handler: reply text, log line, and which workbench steps ran.
#include "printservice/imprimir_handler.h"
#include "printservice/job_json.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace mesaflux::printservice {
namespace {

// Fake shared workbench: records the activation and print calls in order along with every log
// line, and can be set to fail activation or printing.
struct Workbench {
    // Value the activation step returns when it does not throw.
    bool activates = true;
    std::string printFails;       // message ImprimirPosPrinter raises
    std::string activationThrows; // message AtivarPosPrinter raises
    // Entries are "ativar:<printer>" and "imprimir:<text>", in the order the handler made the
    // calls.
    std::vector<std::string> calls;
    std::vector<std::string> log;
    // The lock callback of Context returns a lock on this mutex.
    std::mutex lock;

    // The four callbacks are, in order: take the lock, activate by printer name, print the text,
    // write a log line.
    TPrintJobContext Context() {
        return {[this] { return std::unique_lock<std::mutex>(lock); },
                [this](const std::string& p) {
                    calls.push_back("ativar:" + p);
                    // Throwing is checked before the return value, so activationThrows takes
                    // precedence over activates.
                    if (!activationThrows.empty()) throw std::runtime_error(activationThrows);
                    return activates;
                },
                [this](const std::string& t) {
                    calls.push_back("imprimir:" + t);
                    if (!printFails.empty()) throw std::runtime_error(printFails);
                },
                [this](const std::string& line) { log.push_back(line); }};
    }
};

// The handler reads the body from the "UNDEFINED" parameter; a null body leaves that parameter
// out, while "host" is always added.
std::string RunJob(Workbench& wb, const std::string* body) {
    server::TEventParams params;
    params.Add("host", "x");
    if (body) params.Add("UNDEFINED", *body);
    std::string result;
    // The handler is built from the context and then called once with the parameters, filling
    // result.
    ServerEvents1EventsimprimirReplyEvent(wb.Context())(params, result);
    return result;
}

TEST(ImprimirHandler, OutcomesTable) {
    const std::string ok = R"({"textPrint":"<n>Olá</n>\n","hostPrinter":"h","namePrinter":"Cozinha"})";
    const std::string okLogged = R"({"textPrint":"<n>Olá<\/n>\n","hostPrinter":"h","namePrinter":"Cozinha"})";
    struct Case {
        const char* name;
        bool hasBody;
        std::string body;
        bool activates;
        std::string printFails;
        std::string activationThrows;
        std::string reply;
        std::string logLine;
        std::vector<std::string> calls;
    };
    // Text, host and name are checked in that order, so an all-empty job reports text. Null and
    // objects read as empty, numbers and booleans as their JSON text, and of a repeated key the
    // first wins. A false activation answers 404 without printing, and a throwing print answers
    // 500 "error". An exception from activation reaches the outer guard, whose reply carries the
    // message and the escaped job.
    const std::vector<Case> cases = {
        {"no body parameter", false, "", true, "", "", R"({"message":"Arquivo Json Inv\u00E1lido - ","status":"400"})",
         "Arquivo Json Inválido - ", {}},
        {"printed", true, ok, true, "", "", R"({"message":"ok","status":"200"})", "Imprimiu - " + okLogged,
         {"ativar:Cozinha", "imprimir:<n>Olá</n>\n"}},
        {"all empty: text first", true, R"({"textPrint":"","hostPrinter":"","namePrinter":""})", true, "", "",
         R"({"message":"text vazio","status":"422"})",
         R"(textprint vazio - {"textPrint":"","hostPrinter":"","namePrinter":""})", {}},
        {"host empty", true, R"({"textPrint":"x","hostPrinter":"","namePrinter":"p"})", true, "", "",
         R"({"message":"host vazio","status":"422"})", R"(host vazio - {"textPrint":"x","hostPrinter":"","namePrinter":"p"})",
         {}},
        {"name empty, objects read as empty", true, R"({"textPrint":"x","hostPrinter":null,"namePrinter":{"a":1}})", true,
         "", "", R"({"message":"name vazio","status":"422"})",
         R"(name vazio - {"textPrint":"x","hostPrinter":null,"namePrinter":{"a":1}})", {}},
        {"numbers as text, duplicated key keeps the first", true,
         R"({"textPrint":12,"hostPrinter":true,"namePrinter":"A","namePrinter":"B"})", true, "", "",
         R"({"message":"ok","status":"200"})", R"(Imprimiu - {"textPrint":12,"hostPrinter":true,"namePrinter":"A"})",
         {"ativar:A", "imprimir:12"}},
        {"activation fails", true, ok, false, "", "",
         R"({"message":"impressora n\u00E3o encontrada","status":"404"})", "impressora não encontrada - " + okLogged,
         {"ativar:Cozinha"}},
        {"printing fails", true, ok, true, "Erro de comunicação", "", R"({"message":"error","status":"500"})",
         "error - Erro de comunicação - " + okLogged, {"ativar:Cozinha", "imprimir:<n>Olá</n>\n"}},
        {"error outside the inner guards", true, R"({"textPrint":"a/\"b","hostPrinter":"h","namePrinter":"p"})", true,
         "", "Falha ao fechar",
         R"({"message":"Falha ao fechar - {\"textPrint\":\"a\\\/\\\"b\",\"hostPrinter\":\"h\",\"namePrinter\":\"p\"}","status":"500"})",
         R"(Exception - Falha ao fechar - {"textPrint":"a\/\"b","hostPrinter":"h","namePrinter":"p"})", {"ativar:p"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workbench wb;
        wb.activates = c.activates;
        wb.printFails = c.printFails;
        wb.activationThrows = c.activationThrows;
        EXPECT_EQ(RunJob(wb, c.hasBody ? &c.body : nullptr), c.reply);
        // Every outcome writes exactly one log line.
        EXPECT_EQ(wb.log, std::vector<std::string>{c.logLine});
        EXPECT_EQ(wb.calls, c.calls);
    }
}

TEST(ImprimirHandler, BodiesThatAreNotAJobFailWithoutALogLine) {
    // Bodies that are not JSON, are not an object, spell a key in the wrong case (TextPrint) or
    // lack namePrinter make the handler throw runtime_error before any workbench step or log line.
    for (std::string body : {"", "nao json", "[1,2]", R"("texto")", R"({"TextPrint":"x","hostPrinter":"h","namePrinter":"p"})",
                             R"({"textPrint":"x","hostPrinter":"h"})"}) {
        SCOPED_TRACE(body);
        Workbench wb;
        EXPECT_THROW(RunJob(wb, &body), std::runtime_error);
        EXPECT_TRUE(wb.log.empty());
        EXPECT_TRUE(wb.calls.empty());
    }
}

TEST(JobJson, WritersEscapeAsTheirReadersExpect) {
    const JsonObject v = LerJson(R"({"a":"\b\t\n\f\r\"/\\\u0001é€😀"})");
    EXPECT_EQ(EscreverJson(v, true), R"({"a":"\b\t\n\f\r\"\/\\\u0001\u00E9\u20AC\uD83D\uDE00"})");
    EXPECT_EQ(EscreverJson(v, false), "{\"a\":\"\\b\\t\\n\\f\\r\\\"\\/\\\\\\u0001é€😀\"}");
}

}  // namespace
}  // namespace mesaflux::printservice
