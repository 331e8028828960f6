// Base of the modules that hold events. The event server builds one instance per
// request through a factory, so every request gets fresh collections; an instance
// lives on one connection thread only.
#pragma once

#include "server/server_events.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mesaflux::server {

struct TClientInfo {
    std::string ip = "0.0.0.0";
    std::string ipVersion = "ipv4";
    uint16_t port = 0;
    std::string BaseRequest;
    std::string Request;
    std::string UserAgent = "Undefined";
    std::string Token;
};

class TServerMethodModule {
public:
    explicit TServerMethodModule(std::string className) : FClassName(std::move(className)) {}
    virtual ~TServerMethodModule() = default;
    TServerMethodModule(const TServerMethodModule&) = delete;
    TServerMethodModule& operator=(const TServerMethodModule&) = delete;

    const std::string& ClassName() const { return FClassName; }

    std::string ClientWelcomeMessage;
    TClientInfo ClientInfo;

    // Event collections in design order.
    TServerEvents& AddCollection(std::string componentName);
    std::vector<std::unique_ptr<TServerEvents>>& Collections() { return FCollections; }

    // Whether `serverEventsName` addresses the collection (context name, component name,
    // or class name + "." + component name; empty addresses an empty context name).
    bool Addresses(const TServerEvents& c, std::string_view serverEventsName) const;

    // The first addressed collection holding the event, or nullptr.
    TServerEvent* FindEvent(std::string_view serverEventsName, std::string_view eventName,
                            TServerEvents** collection = nullptr);

private:
    std::string FClassName;
    std::vector<std::unique_ptr<TServerEvents>> FCollections;
};

using TServerMethodClass = std::function<std::unique_ptr<TServerMethodModule>()>;

}  // namespace mesaflux::server
