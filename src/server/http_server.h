// The HTTP/1.1 server under the event server: one listening socket on all local
// addresses, one thread per connection, keep-alive, body and header limits, and
// optional read time-outs. Start/Stop are called from one controlling thread;
// the handler runs concurrently on connection threads.
#pragma once

#include "server/http_message.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace mesaflux::server {

class THttpServer {
public:
    using WriteNow = std::function<void(const HttpReply&)>;
    using Handler = std::function<void(HttpRequest&, HttpReply&, const WriteNow&)>;

    explicit THttpServer(Handler handler);
    ~THttpServer();
    THttpServer(const THttpServer&) = delete;
    THttpServer& operator=(const THttpServer&) = delete;

    // Binds and listens; throws std::runtime_error with the socket layer's message.
    // `port` 0 takes a free port (see Port()). No effect while listening.
    void Start(uint16_t port, int requestTimeoutMs, std::size_t bodyLimit);
    // Closes every open connection, stops listening and joins all threads.
    void Stop();
    bool Listening() const;
    uint16_t Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

}  // namespace mesaflux::server
