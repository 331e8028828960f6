// A running event server on a free loopback port with the print server's events and
// a few test events (echo of the parameter list, slow, failing, restricted routes).
#pragma once

#include "printservice/dm_server_events.h"
#include "server/rest_event_server.h"
#include "support/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mesaflux::testing {

// One hash for the whole run: argon2id is slow on purpose.
const std::string& TestPasswordHash();
inline constexpr const char* kUser = "userzelmor";
inline constexpr const char* kPassword = "lufdag";

// The parameter list as "name=value" lines with the direction, in list order.
std::string DescribeParams(const server::TEventParams& params);

struct ServerProbe {
    std::atomic<int> handlerCalls{0};
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    std::mutex mutex;
    std::string lastImprimir;
};

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Restarts with the given settings adjustments applied before activation.
    void Start(const std::function<void(server::TServerSettings&)>& adjust = {});

    HttpResult Get(const std::string& target, bool auth = true) { return Call("GET", target, {}, "", auth); }
    HttpResult Call(const std::string& method, const std::string& target,
                    std::vector<std::pair<std::string, std::string>> headers = {}, const std::string& body = {},
                    bool auth = true);

    uint16_t port() const { return FServer->BoundPort(); }

    std::unique_ptr<server::TRestEventServer> FServer;
    std::shared_ptr<ServerProbe> FProbe = std::make_shared<ServerProbe>();
};

}  // namespace mesaflux::testing
