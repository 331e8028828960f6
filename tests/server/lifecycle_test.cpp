// Activation, deactivation and concurrency of the event server.
#include "server_fixture.h"

#include <boost/asio.hpp>

#include <future>
#include <thread>

namespace mesaflux::testing {
namespace {

// A second server on the fixture's port must fail activation with the socket error's text and be
// left inactive.
TEST_F(ServerFixture, PortInUseGivesTheSocketMessageAndStaysInactive) {
    server::TRestEventServer second;
    second.Settings().ServicePort = port();
    try {
        second.SetActive(true);
        FAIL() << "activation on a taken port succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Address already in use");
    }
    EXPECT_FALSE(second.Active());
    second.SetActive(false);  // deactivating an inactive server does nothing
    EXPECT_FALSE(second.Active());
}

// Activating an active server keeps the same bound port and keeps serving, so no second listener
// replaces the first.
TEST_F(ServerFixture, ActivatingTwiceKeepsOneListener) {
    const uint16_t before = port();
    FServer->SetActive(true);
    EXPECT_TRUE(FServer->Active());
    EXPECT_EQ(port(), before);
    EXPECT_EQ(Get("/teste").status, 200);
}

TEST_F(ServerFixture, RestartsAfterDeactivation) {
    FServer->SetActive(false);
    EXPECT_FALSE(FServer->Active());
    // After deactivation nothing listens, so the connection itself fails.
    EXPECT_FALSE(HttpCall(port(), "GET", "/teste").connected);
    FServer->SetActive(true);
    EXPECT_EQ(Get("/teste").status, 200);
}

// Two slow requests at once; maxRunning reaching 2 shows both handlers were inside their 400 ms
// sleep together, so connections are served in parallel.
TEST_F(ServerFixture, SlowHandlersOnTwoConnectionsOverlap) {
    auto a = std::async(std::launch::async, [&] { return Get("/lento"); });
    auto b = std::async(std::launch::async, [&] { return Get("/lento"); });
    EXPECT_EQ(a.get().body, R"({"lento":true})");
    EXPECT_EQ(b.get().body, R"({"lento":true})");
    EXPECT_EQ(FProbe->maxRunning.load(), 2);
}

TEST_F(ServerFixture, DeactivationDuringARequestClosesItWithoutReplyAndJoins) {
    auto pending = std::async(std::launch::async, [&] { return Get("/lento"); });
    while (FProbe->running == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    FServer->SetActive(false);
    // The handler has finished by the time deactivation returns.
    EXPECT_EQ(FProbe->running.load(), 0);
    const HttpResult r = pending.get();
    // Status 0 means the client got no reply before the connection closed.
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(FServer->Active());
}

// Three keep-alive requests, then one with Connection: close, all in one write on one socket; four
// 200 status lines show each was answered in turn.
TEST_F(ServerFixture, KeepAliveServesManyRequestsOnOneConnection) {
    const std::string auth = "Authorization: " + BasicAuth(kUser, kPassword) + "\r\n";
    std::string requests;
    for (int i = 0; i < 3; ++i) requests += "GET /teste HTTP/1.1\r\nHost: x\r\n" + auth + "\r\n";
    requests += "GET /teste HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + auth + "\r\n";
    const std::string out = RawExchange(port(), requests);
    size_t count = 0;
    // Counts each hit by searching again from one past the previous one.
    for (size_t p = out.find("HTTP/1.1 200 OK"); p != std::string::npos; p = out.find("HTTP/1.1 200 OK", p + 1)) ++count;
    EXPECT_EQ(count, 4u) << out;
}

TEST_F(ServerFixture, IdleConnectionWaitsWithoutLimitByDefault) {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::socket idle(ioc);
    idle.connect({boost::asio::ip::make_address("127.0.0.1"), port()});
    // The socket idles 300 ms before sending anything; with no RequestTimeout set the server must
    // still answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    boost::asio::write(idle, boost::asio::buffer("GET /teste HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: " +
                                                  BasicAuth(kUser, kPassword) + "\r\n\r\n"));
    boost::asio::streambuf reply;
    boost::system::error_code ec;
    // Reads to end of stream; the error code absorbs the EOF that Connection: close produces.
    boost::asio::read(idle, reply, ec);
    const std::string text{boost::asio::buffers_begin(reply.data()), boost::asio::buffers_end(reply.data())};
    EXPECT_EQ(text.rfind("HTTP/1.1 200 OK", 0), 0u) << text;
}

TEST_F(ServerFixture, RequestTimeoutClosesASilentConnection) {
    // RequestTimeout = 200 and headers that never end: the server must drop the connection with no
    // reply, within the 4 s bound checked below, not the client's 5000 limit.
    Start([](server::TServerSettings& s) { s.RequestTimeout = 200; });
    const auto started = std::chrono::steady_clock::now();
    const std::string out = RawExchange(port(), "GET /teste HTTP/1.1\r\nHost: x\r\n", 5000);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(out, "");
    EXPECT_LT(waited, std::chrono::seconds(4));
    // A timed-out connection leaves the server serving.
    EXPECT_EQ(Get("/teste").status, 200);
}

}  // namespace
}  // namespace mesaflux::testing
