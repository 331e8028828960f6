// How a request becomes the parameter list an event sees, through real HTTP and an
// event that echoes its list as "name=value|direction" lines.
#include "server_fixture.h"

namespace mesaflux::testing {
namespace {

// The Authorization line that Call appends, as DescribeParams prints it; header parameters come in
// lower-cased with direction odIN.
const std::string kAuthLine = "authorization=" + BasicAuth(kUser, kPassword) + "|odIN\n";

class ParamsTest : public ServerFixture {
protected:
    // Calls an event and returns its body, which for eco is the parameter list; a non-200 reply is
    // reported with its body.
    std::string Echo(const std::string& method, const std::string& target, const std::string& body = {},
                     std::vector<std::pair<std::string, std::string>> headers = {}) {
        const HttpResult r = Call(method, target, std::move(headers), body);
        EXPECT_EQ(r.status, 200) << r.body;
        return r.body;
    }
    // Posts to imprimir and returns the list its handler stored; it reads under the probe mutex
    // because the handler writes lastImprimir on a server thread.
    std::string Imprimir(const std::string& target, const std::string& body,
                         std::vector<std::pair<std::string, std::string>> headers = {}) {
        Call("POST", target, std::move(headers), body);
        std::lock_guard<std::mutex> lock(FProbe->mutex);
        return FProbe->lastImprimir;
    }
};

// Headers come in the order they were sent, Host first and the appended Authorization after the
// caller's own, then the raw body as UNDEFINED, then imprimir's own data parameter, null and
// odINOUT.
TEST_F(ParamsTest, JsonBodyArrivesAsUndefinedAfterTheHeadersAndBeforeData) {
    const std::string json = R"({"textPrint":"x","hostPrinter":"h","namePrinter":"p"})";
    EXPECT_EQ(Imprimir("/imprimir", json, {{"Content-Type", "application/json"}}),
              "host=127.0.0.1|odIN\ncontent-type=application/json|odIN\n" + kAuthLine +
                  "content-length=" + std::to_string(json.size()) + "|odIN\nconnection=close|odIN\nUNDEFINED=" + json +
                  "|odIN\ndata=<null>|odINOUT\n");
}

// Each row posts to eco and checks only the end of the list, since the header lines before it are
// alike in every row.
TEST_F(ParamsTest, BodyRulesTable) {
    struct Case {
        const char* name;
        std::string target;
        std::string contentType;
        std::string body;
        std::string expectedTail;  // the list's last lines
        std::string absent;        // a line that must not be there
    };
    // Third row traced: splitting on & gives a piece with no "=" that becomes undefined, its +
    // read as a blank, and the piece " B = 2\"}" that splits at "=" into name " B " and value "
    // 2\"}"; because of the undefined piece, the whole body is not added again as UNDEFINED.
    const std::vector<Case> cases = {
        {"query piece without '=' takes the body's place", "/eco?abc", "application/json", R"({"a":1})",
         "undefined=abc|odIN\n", "UNDEFINED={"},
        {"query field, one-line body without '='", "/eco?x=1", "application/json", R"({"a":1})",
         "x=1|odIN\nUNDEFINED={\"a\":1}|odIN\n", ""},
        {"one-line body with a piece without '='", "/eco?x=1", "text/plain", R"({"t":"A+1 & B = 2"})",
         "undefined={\"t\":\"A 1 |odIN\n B = 2\"}|odIN\n", "UNDEFINED={"},
        {"one-line body whose pieces all have '='", "/eco?x=1", "text/plain", "a=1&b=c+d",
         "a=1|odIN\nb=c d|odIN\nUNDEFINED=a=1&b=c+d|odIN\n", ""},
        {"multi-line JSON body with a query", "/eco?x=1", "application/json", "\xEF\xBB\xBF{\r\n \"a\": 1\r\n}\r\n",
         "x=1|odIN\nUNDEFINED={ \"a\": 1}|odIN\n", ""},
        {"multi-line fields body with a query", "/eco?x=1", "text/plain", "a=1\nb=2",
         "a=1|odIN\nb=2|odIN\nUNDEFINED=a=1\nb=2|odIN\n", ""},
        {"form text never becomes the body", "/eco", "application/x-www-form-urlencoded", "textPrint=x&b=%C3%A9",
         "connection=close|odIN\n", "UNDEFINED"},
        {"whitespace body still arrives", "/eco", "text/plain", "   ", "UNDEFINED=   |odIN\n", ""},
        {"accents in UTF-8", "/eco", "text/plain", "Feijão à moda", "UNDEFINED=Feijão à moda|odIN\n", ""},
        {"one-byte code page reads as U+FFFD", "/eco", "text/plain", "Feij\xE3o", "UNDEFINED=Feij\xEF\xBF\xBDo|odIN\n",
         ""},
        {"raw body read in the ANSI code page", "/eco?ReadBodyRaw=1", "text/plain", "Feij\xE3o",
         "UNDEFINED=Feijão|odIN\n", ""},
        {"body parameter renamed", "/eco?NameParamBody=corpo", "text/plain", "x", "corpo=x|odIN\n", "UNDEFINED"},
        {"positional parameters", "/ServerEvents1/eco/a/b%20c", "text/plain", "", "0=a|odIN\n1=b c|odIN\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Content-Type is set per row; Call appends Authorization after it.
        const std::string list = Echo("POST", c.target, c.body, {{"Content-Type", c.contentType}});
        ASSERT_GE(list.size(), c.expectedTail.size()) << list;
        // Tail comparison: the list must end with exactly the expected lines.
        EXPECT_EQ(list.substr(list.size() - c.expectedTail.size()), c.expectedTail) << list;
        if (c.contentType == "application/x-www-form-urlencoded") {
            // For the form row the decoded fields lead the list, ahead even of the headers, with
            // %C3%A9 read as é.
            EXPECT_EQ(list.rfind("textPrint=x|odIN\nb=é|odIN\n", 0), 0u) << list;
        }
        if (!c.absent.empty()) {
            // The absent text guards against the body also turning up in a second form.
            EXPECT_EQ(list.find(c.absent), std::string::npos) << list;
        }
    }
}

TEST_F(ParamsTest, GetQueryFieldsStandThreeTimes) {
    // Decoded by the server (before the headers), from the URL ("+" kept), and re-read for GET.
    const std::string list = Echo("GET", "/eco?a=1&b=%C3%A9+x");
    // b shows the three readings apart: %C3%A9+x is "é x" in the first and last copies and "é+x"
    // in the middle one.
    EXPECT_EQ(list, "a=1|odIN\nb=é x|odIN\nhost=127.0.0.1|odIN\n" + kAuthLine + "connection=close|odIN\n" +
                        "a=1|odIN\nb=é+x|odIN\na=1|odIN\nb=é x|odIN\n");
}

// One text field spanning two lines and one file part: the field's lines are joined with the CRLF
// dropped, the file is listed under its field name with its content, and no UNDEFINED body
// parameter is added.
TEST_F(ParamsTest, MultipartFieldsAndFiles) {
    const std::string body =
        "--XyZ\r\nContent-Disposition: form-data; name=\"campo\"\r\n\r\nl1\r\nl2\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"arq\"; filename=\"a.txt\"\r\nContent-Type: text/plain\r\n\r\n"
        "conteudo\r\n--XyZ--\r\n";
    const std::string list = Echo("POST", "/eco", body, {{"Content-Type", "multipart/form-data; boundary=XyZ"}});
    EXPECT_NE(list.find("campo=l1l2|odIN\narq=conteudo|odIN\n"), std::string::npos) << list;
    EXPECT_EQ(list.find("UNDEFINED"), std::string::npos) << list;
}

// When a request header named result is sent to teste, the reply's PARAMS comes out as [null]
// instead of the out parameter shown in kTesteReply.
TEST_F(ParamsTest, HeaderNamedResultTakesTheHandlersValue) {
    const HttpResult r = Call("GET", "/teste", {{"result", "x"}});
    EXPECT_EQ(r.body, R"({"PARAMS":[null], "RESULT":[{"MESSAGE":"OK",  "RESULT":"OK"}]})");
}

// The X-NameParamBody header renames the body parameter to corpo, as the NameParamBody query does
// in the table, and is itself kept out of the list.
TEST_F(ParamsTest, ControlHeadersSteerAndDoNotBecomeParameters) {
    const std::string list = Echo("POST", "/eco", "x", {{"X-NameParamBody", "corpo"}, {"Content-Type", "text/plain"}});
    EXPECT_EQ(list.find("nameparambody"), std::string::npos) << list;
    EXPECT_NE(list.find("corpo=x|odIN\n"), std::string::npos) << list;
}

}  // namespace
}  // namespace mesaflux::testing
