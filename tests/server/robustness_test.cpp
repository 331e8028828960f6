// Bad input: each gets a clear reply and the server goes on serving.
#include "server_fixture.h"

#include <boost/asio.hpp>

namespace mesaflux::testing {
namespace {

// Everything before the first CRLF; with no CRLF, npos makes substr return the whole text.
std::string StatusLine(const std::string& raw) { return raw.substr(0, raw.find("\r\n")); }

// Each raw request goes over its own connection, then a normal GET checks that the server still
// answers.
TEST_F(ServerFixture, MalformedRequestsGetClearRepliesAndTheServerKeepsServing) {
    const std::string auth = "Authorization: " + BasicAuth(kUser, kPassword) + "\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string statusLine;
    } cases[] = {
        {"garbage request line", "HELLO\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"blank in target", "GET /a b c HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"header without colon", "GET /teste HTTP/1.1\r\nHost x\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"oversize headers", "GET /teste HTTP/1.1\r\nX-Big: " + std::string(40000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"bad content length", "POST /imprimir HTTP/1.1\r\nContent-Length: -5\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"traversal with credentials", "GET /../../etc/passwd HTTP/1.1\r\nHost: x\r\n" + auth + "\r\n",
         "HTTP/1.1 404 Not Found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two rows that could reach an event carry no credentials, and the 400 and 431 rows
        // fail before a target is read.
        EXPECT_EQ(StatusLine(RawExchange(port(), c.bytes)), c.statusLine);
        EXPECT_EQ(Get("/teste").status, 200);
    }
    // No malformed row may reach a handler; the GET /teste checks add nothing here since teste
    // does not bump the probe.
    EXPECT_EQ(FProbe->handlerCalls.load(), 0);
}

// BodyLimit = 1000: 1001 bytes gets 413 and exactly 1000 passes, so the limit is inclusive.
TEST_F(ServerFixture, BodyOverTheLimitIsRefusedBeforeAnyHandler) {
    Start([](server::TServerSettings& s) { s.BodyLimit = 1000; });
    const HttpResult big = Call("POST", "/imprimir", {}, std::string(1001, 'x'));
    EXPECT_EQ(big.status, 413);
    const HttpResult fits = Call("POST", "/imprimir", {}, std::string(1000, 'x'));
    EXPECT_EQ(fits.status, 200);
    EXPECT_EQ(FProbe->handlerCalls.load(), 1);
    // Chunked bodies are counted as they arrive.
    const std::string chunked = "POST /imprimir HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                                "3e8\r\n" + std::string(1000, 'y') + "\r\n1\r\nz\r\n0\r\n\r\n";
    // 0x3e8 is 1000 bytes, then 1 more, 1001 in all, so the chunked body is refused though no
    // Content-Length is sent.
    EXPECT_EQ(StatusLine(RawExchange(port(), chunked)), "HTTP/1.1 413 Payload Too Large");
    // Still 1, from the fitting request only.
    EXPECT_EQ(FProbe->handlerCalls.load(), 1);
}

// With Expect: 100-continue the interim 100 status line comes first, then the final 200 on the
// same connection.
TEST_F(ServerFixture, ExpectContinueGetsItsInterimReply) {
    const std::string body = R"({"textPrint":"x"})";
    const std::string raw = RawExchange(port(), "POST /imprimir HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                                                "Connection: close\r\nAuthorization: " + BasicAuth(kUser, kPassword) +
                                                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(StatusLine(raw), "HTTP/1.1 100 Continue");
    EXPECT_NE(raw.find("HTTP/1.1 200 OK"), std::string::npos);
}

// Five clients promise 500 body bytes, send 3 and close; none may reach a handler, and the server
// must still answer afterwards.
TEST_F(ServerFixture, ClientThatLeavesMidRequestDoesNotDisturbTheServer) {
    for (int i = 0; i < 5; ++i) {
        boost::asio::io_context ioc;
        boost::asio::ip::tcp::socket s(ioc);
        s.connect({boost::asio::ip::make_address("127.0.0.1"), port()});
        boost::asio::write(s, boost::asio::buffer(std::string("POST /imprimir HTTP/1.1\r\nContent-Length: 500\r\n\r\nabc")));
        s.close();
    }
    EXPECT_EQ(Get("/teste").status, 200);
    EXPECT_EQ(FProbe->handlerCalls.load(), 0);
}

}  // namespace
}  // namespace mesaflux::testing
