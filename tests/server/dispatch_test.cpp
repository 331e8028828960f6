// The replies of the event server over real HTTP: one table of outcomes.
#include "server_fixture.h"

#include "server/basic_credentials.h"

#include <zlib.h>

#include <thread>

namespace mesaflux::testing {
namespace {

// Exact body the teste event replies with: a PARAMS array holding one odOUT string and a RESULT
// object, compared byte for byte.
const std::string kTesteReply =
    R"({"PARAMS":[{"ObjectType":"toParam", "Direction":"odOUT", "Encoded":"false", "ValueType":"ovString", "result":"hello Word"}], "RESULT":[{"MESSAGE":"OK",  "RESULT":"OK"}]})";

// One row of the reply table: the request to send and every part of the reply it must get back.
struct ReplyCase {
    const char* name;
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // Authorization given here when wanted
    std::string body;
    int status;
    std::string contentType;  // "-" means no Content-Type header at all
    std::string replyBody;
    // True when the reply must carry Content-Encoding: utf-8; in this table it is set for replies
    // produced on the event path and absent on the server's own 401 and 404 pages, the default
    // page and the favicon.
    bool contentEncoding;
    // Whether one probe handler call must be counted; only imprimir's handler bumps the probe, so
    // teste and aberto rows stay false even when they succeed.
    bool handlerRuns;
};

// Builds the Authorization header list; the defaults give the fixture's accepted pair, and either
// argument can be swapped for a rejected variant.
std::vector<std::pair<std::string, std::string>> Auth(const std::string& user = kUser,
                                                      const std::string& password = kPassword) {
    return {{"Authorization", BasicAuth(user, password)}};
}

TEST_F(ServerFixture, RepliesTable) {
    // json is the Content-Type of replies on the event path; serverDefault is what the server's
    // own error pages carry.
    const std::string json = "application/json; charset=utf-8";
    const std::string serverDefault = "text/html; charset=ISO-8859-1";
    const std::string print = R"({"textPrint":"x","hostPrinter":"h","namePrinter":"p"})";
    const std::string ok = R"({"message":"ok","status":"200"})";
    // Rows run in order against one server, so the handler count is compared as a per-row delta
    // rather than as a total.
    const std::vector<ReplyCase> cases = {
        {"teste", "GET", "/teste", Auth(), "", 200, json, kTesteReply, true, false},
        {"teste by collection", "GET", "/ServerEvents1/teste", Auth(), "", 200, json, kTesteReply, true, false},
        {"teste by class.collection", "GET", "/TDm_ServerEvents.ServerEvents1/teste", Auth(), "", 200, json,
         kTesteReply, true, false},
        {"imprimir", "POST", "/imprimir", Auth(), print, 200, json, ok, true, true},
        {"event names ignore case", "POST", "/IMPRIMIR", Auth(), print, 200, json, ok, true, true},
        {"trailing slash", "POST", "/imprimir/", Auth(), print, 200, json, ok, true, true},
        {"GET reaches imprimir", "GET", "/imprimir", Auth(), "", 200, json, ok, true, true},
        {"lower-case scheme", "GET", "/teste", {{"Authorization", "basic " + BasicAuth(kUser, kPassword).substr(6)}},
         "", 200, json, kTesteReply, true, false},
        {"no credentials", "POST", "/imprimir", {}, print, 401, serverDefault, "HTTP/1.1 401 Unauthorized", false, false},
        {"empty header", "GET", "/teste", {{"Authorization", ""}}, "", 401, serverDefault,
         "HTTP/1.1 401 Unauthorized", false, false},
        {"garbled base64", "GET", "/teste", {{"Authorization", "Basic !!!***"}}, "", 401, serverDefault,
         "HTTP/1.1 401 Unauthorized", false, false},
        {"user in other case", "GET", "/teste", Auth("Userzelmor"), "", 401, serverDefault,
         "HTTP/1.1 401 Unauthorized", false, false},
        {"wrong password", "GET", "/teste", Auth(kUser, "lufdaG"), "", 401, serverDefault,
         "HTTP/1.1 401 Unauthorized", false, false},
        {"password prefix", "GET", "/teste", Auth(kUser, "lufda"), "", 401, serverDefault,
         "HTTP/1.1 401 Unauthorized", false, false},
        {"bearer", "POST", "/imprimir", {{"Authorization", "Bearer abc"}}, print, 401, serverDefault,
         "Unsupported authorization scheme.", false, false},
        {"default page", "GET", "/", Auth(), "", 200, "text/html; charset=utf-8", "Oi mundo\r\n", false, false},
        {"default page needs credentials", "GET", "/", {}, "", 401, serverDefault, "HTTP/1.1 401 Unauthorized",
         false, false},
        {"traversal before credentials", "GET", "/a/../imprimir", {}, "", 404, serverDefault,
         "HTTP/1.1 404 Url Not Found", false, false},
        {"backslash traversal", "GET", "/a/..\\imprimir", Auth(), "", 404, serverDefault,
         "HTTP/1.1 404 Url Not Found", false, false},
        {"favicon", "GET", "/favicon.ico", {}, "", 200, "-", "", false, false},
        {"unknown event", "GET", "/nothing", Auth(), "", 404, json, "Event not found...", true, false},
        {"unknown event needs credentials", "GET", "/nothing", {}, "", 401, serverDefault,
         "HTTP/1.1 401 Unauthorized", false, false},
        {"unknown collection", "GET", "/x/imprimir", Auth(), "", 404, json, "Event not found...", true, false},
        {"collection imprimir, event x", "GET", "/imprimir/x", Auth(), "", 404, json, "Event not found...", true, false},
        {"OPTIONS never names an event", "OPTIONS", "/imprimir", Auth(), "", 404, json, "Event not found...", true,
         false},
        {"OPTIONS without credentials", "OPTIONS", "/imprimir", {}, "", 401, serverDefault,
         "HTTP/1.1 401 Unauthorized", false, false},
        {"handler error", "GET", "/falha", Auth(), "", 500, json, "falhou: ação/\"x\"", true, false},
        {"handler error, encodestrings", "GET", "/falha?encodestrings=1", Auth(), "", 500, json,
         "ZmFsaG91OiBhw6fDo28vIngi", true, false},
        {"method not in routes", "POST", "/soget", Auth(), "x", 403, json,
         "Request rejected. Acceptable HTTP methods: GET, PUT", true, false},
        {"no routes at all", "GET", "/semrota", Auth(), "", 500, json, "Acceptable HTTP methods not defined on server",
         true, false},
        {"event without credential flag", "GET", "/aberto", {}, "", 200, json, R"({"aberto":1})", true, false},
        {"asynchronous mode", "GET", "/imprimir?assyncexec=true", Auth(), "", 200, "application/json",
         R"({"status":"OK", "assyncmsg":"AssyncCommand Executed"})", true, true},
    };
    for (const auto& c : cases) {
        // Tags every failure below with the row's name, since all rows share this one loop.
        SCOPED_TRACE(c.name);
        // Taken before the call so the check at the end sees only this row's handler calls.
        const int before = FProbe->handlerCalls;
        const HttpResult r = HttpCall(port(), c.method, c.target, c.headers, c.body);
        // Stops the test on a refused connection, since every later check would only repeat that
        // failure.
        ASSERT_TRUE(r.connected);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.replyBody);
        if (c.contentType == "-") {
            EXPECT_FALSE(r.HasHeader("Content-Type"));
        } else {
            EXPECT_EQ(r.Header("Content-Type"), c.contentType);
        }
        // Replies that must not carry the header compare against "", which Header evidently
        // returns when the header is absent.
        EXPECT_EQ(r.Header("Content-Encoding"), c.contentEncoding ? "utf-8" : "");
        // Content-Length must match the expected body's byte count on every row, the server's 401
        // and 404 pages included.
        EXPECT_EQ(r.Header("Content-Length"), std::to_string(c.replyBody.size()));
        if (c.status == 401) {
            // rfind at position 0 is a prefix test: the challenge must begin with Basic.
            EXPECT_EQ(r.Header("WWW-Authenticate").rfind("Basic", 0), 0u);
        }
        // The asynchronous event still runs after its early reply.
        if (c.handlerRuns) {
            // Waits up to about one second (100 rounds of 10 ms) because in the asynchronous row
            // the reply arrives before the event has run.
            for (int i = 0; i < 100 && FProbe->handlerCalls == before; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Exactly one call when expected and none otherwise, so a handler that ran for a refused
        // request, or ran twice, fails the row.
        EXPECT_EQ(FProbe->handlerCalls - before, c.handlerRuns ? 1 : 0);
    }
}

// HEAD gets the 404 of an unknown event with no body, yet Content-Length is 18, the byte length of
// "Event not found..." that a GET would carry.
TEST_F(ServerFixture, HeadGetsHeadersOnly) {
    const HttpResult r = Call("HEAD", "/imprimir");
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.Header("Content-Length"), "18");
}

// Restarts the server with a hash of a password holding colons, to show how the decoded
// user:password text is split.
TEST_F(ServerFixture, PasswordWithColonIsReadWhole) {
    Start();
    const std::string hash = server::TBasicCredentials::HashPassword("a:b:c");
    // Credentials are swapped while the server is inactive, then it is reactivated so new requests
    // check against the new pair.
    FServer->SetActive(false);
    FServer->SetCredentials(std::make_shared<server::TBasicCredentials>("u", hash));
    FServer->SetActive(true);
    // Everything after the first colon, a:b:c, is read as the password.
    EXPECT_EQ(HttpCall(port(), "GET", "/teste", {{"Authorization", BasicAuth("u", "a:b:c")}}).status, 200);
    // The split is at the first ":", so a user name can never hold one.
    EXPECT_EQ(HttpCall(port(), "GET", "/teste", {{"Authorization", BasicAuth("u:a", "b:c")}}).status, 200);
    // A password missing its last piece is refused: a:b is not a:b:c.
    EXPECT_EQ(HttpCall(port(), "GET", "/teste", {{"Authorization", BasicAuth("u", "a:b")}}).status, 401);
}

TEST_F(ServerFixture, DataCompressionFramesAndDeflatesOkReplies) {
    // The header value has upper case and a trailing blank and is still honored.
    const HttpResult r = Call("GET", "/teste", {{"datacompression", "TRUE "}});
    ASSERT_EQ(r.status, 200);
    // zlib stream of an 8-byte little-endian length and the text.
    std::string framed(8 + kTesteReply.size() + 64, '\0');
    // In-out argument: buffer capacity going in, inflated byte count coming out, which the resize
    // below applies.
    uLongf size = framed.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(framed.data()), &size,
                         reinterpret_cast<const Bytef*>(r.body.data()), r.body.size()),
              Z_OK);
    framed.resize(size);
    ASSERT_GE(framed.size(), 8u);
    uint64_t length = 0;
    // Reads the 8 prefix bytes from the last one down, so byte 0 is least significant; bytes 10 01
    // followed by six zeros give 0x0110 = 272.
    for (int i = 7; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(framed[static_cast<size_t>(i)]);
    EXPECT_EQ(length, kTesteReply.size());
    EXPECT_EQ(framed.substr(8), kTesteReply);
    // 0x78 opens a zlib header for the default window, so the body is a zlib stream and not raw
    // deflate.
    EXPECT_EQ(static_cast<unsigned char>(r.body[0]), 0x78);  // zlib header
}

TEST_F(ServerFixture, DataCompressionPutsErrorsInTheReason) {
    const HttpResult r = Call("GET", "/falha?datacompression=true");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.reason, "falhou\\u003A a\\u00E7\\u00E3o/\\\"x\\\"");
}

}  // namespace
}  // namespace mesaflux::testing
