/*
 * Sets up the test fixture: each test gets a fresh TRestEventServer on a system-chosen loopback
 * port, with one shared credentials object and a TestModule built per request of the method-class
 * factory. The modules' handlers record calls and parameter lists into a ServerProbe that the test
 * also holds. Start deactivates any running server before building the next one, so a test may
 * call it again with adjusted settings, and TearDown deactivates it at the end. Call appends the
 * accepted Authorization header unless told not to, then talks HTTP to the bound port.
 */
#include "server_fixture.h"

#include "server/basic_credentials.h"

#include <stdexcept>
#include <thread>

namespace mesaflux::testing {
using namespace mesaflux::server;

// Function-local static: hashed on the first call only and reused for the rest of the run.
const std::string& TestPasswordHash() {
    static const std::string hash = TBasicCredentials::HashPassword(kPassword);
    return hash;
}

// Null values print as <null> so they stay apart from an empty string; NomeDirecao supplies the
// direction's name.
std::string DescribeParams(const TEventParams& params) {
    std::string out;
    for (size_t i = 0; i < params.Count(); ++i) {
        const TEventParam& p = params[i];
        out += p.ParamName + "=" + (p.IsNull() ? std::string("<null>") : p.AsString()) + "|" +
               NomeDirecao(p.ObjectDirection) + "\n";
    }
    return out;
}

namespace {

// Events module handed to the server: the base gets the imprimir handler, and the constructor adds
// the test events to ServerEvents1.
class TestModule : public printservice::TDm_ServerEvents {
public:
    explicit TestModule(std::shared_ptr<ServerProbe> probe)
        : TDm_ServerEvents([probe](TEventParams& params, std::string& result) {
              ++probe->handlerCalls;
              std::lock_guard<std::mutex> lock(probe->mutex);
              probe->lastImprimir = DescribeParams(params);
              result = R"({"message":"ok","status":"200"})";
          }) {
        TServerEvent& eco = ServerEvents1.Add("eco");
        eco.JsonMode = TJsonMode::jmPureJSON;
        // eco replies with its own parameter list, which is how params_test sees what the server
        // built.
        eco.OnReplyEvent = [probe](TEventParams& params, std::string& result) {
            ++probe->handlerCalls;
            result = DescribeParams(params);
        };
        TServerEvent& slow = ServerEvents1.Add("lento");
        slow.JsonMode = TJsonMode::jmPureJSON;
        slow.OnReplyEvent = [probe](TEventParams&, std::string& result) {
            ++probe->handlerCalls;
            // The CAS loop raises maxRunning to now unless another thread already stored a value
            // at least as high; on failure compare_exchange_weak reloads seen, and the loop stops
            // once now is no longer above it.
            const int now = ++probe->running;
            int seen = probe->maxRunning;
            while (now > seen && !probe->maxRunning.compare_exchange_weak(seen, now)) {
            }
            // The 400 ms sleep holds the handler long enough for a second request or a
            // deactivation to overlap it.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            --probe->running;
            result = R"({"lento":true})";
        };
        TServerEvent& fail = ServerEvents1.Add("falha");
        fail.OnReplyEvent = [](TEventParams&, std::string&) { throw std::runtime_error("falhou: ação/\"x\""); };
        TServerEvent& getOnly = ServerEvents1.Add("soget");
        // soget accepts only GET and PUT, which gives the 403 case; semrota has an empty route
        // set, which gives the 500 case.
        getOnly.Routes = {TRoute::crGet, TRoute::crPut};
        TServerEvent& noRoutes = ServerEvents1.Add("semrota");
        noRoutes.Routes = {};
        TServerEvent& open = ServerEvents1.Add("aberto");
        // aberto skips the credential check, so it answers without Authorization.
        open.NeedAuthorization = false;
        open.JsonMode = TJsonMode::jmPureJSON;
        open.OnReplyEvent = [](TEventParams&, std::string& result) { result = R"({"aberto":1})"; };
    }
};

}  // namespace

void ServerFixture::SetUp() { Start(); }

void ServerFixture::TearDown() {
    if (FServer) FServer->SetActive(false);
}

// Deactivates the old server first, so it stops before its replacement is created.
void ServerFixture::Start(const std::function<void(TServerSettings&)>& adjust) {
    if (FServer) FServer->SetActive(false);
    FServer = std::make_unique<TRestEventServer>();
    auto& s = FServer->Settings();
    // Port 0 lets the system pick a free port; tests read it back through BoundPort.
    s.ServicePort = 0;
    s.DefaultPage = {"Oi mundo"};
    if (adjust) adjust(s);
    // Shared so the accepted pair is hashed once for the whole run.
    static const auto credentials = std::make_shared<TBasicCredentials>(kUser, TestPasswordHash());
    FServer->SetCredentials(credentials);
    auto probe = FProbe;
    // Every TestModule the factory builds gets the same probe, so counts gather in the FProbe the
    // test reads even after Start rebuilds the server.
    FServer->SetServerMethodClass([probe] { return std::make_unique<TestModule>(probe); });
    FServer->SetActive(true);
}

HttpResult ServerFixture::Call(const std::string& method, const std::string& target,
                               std::vector<std::pair<std::string, std::string>> headers, const std::string& body,
                               bool auth) {
    // Authorization is appended after the caller's headers, which is why it follows them in the
    // echoed lists.
    if (auth) headers.emplace_back("Authorization", BasicAuth(kUser, kPassword));
    return HttpCall(port(), method, target, headers, body);
}

}  // namespace mesaflux::testing
