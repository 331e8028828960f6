/*
 * Serves HTTP with Boost.Beast. One io_context thread accepts sockets and, when time-outs are on,
 * runs a watchdog every 50 ms. Each accepted socket gets its own thread, which reads requests with
 * blocking calls, turns each one into an HttpRequest, calls the handler and writes the HttpReply.
 * The connection threads and the watchdog share each Connection's deadline: a thread arms it
 * before reading and clears it once the request is complete, and the watchdog shuts the socket
 * down when the deadline passes, which makes the blocking read fail. Finished threads are joined
 * when the next connection is accepted, and Stop joins the rest.
 */
#include "server/http_server.h"

#include "server/event_params.h"
#include "server/request_handler.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace mesaflux::server {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Headers beyond 16 KiB end the connection with a 431 reply.
constexpr std::size_t kHeaderLimit = 16 * 1024;

struct Connection {
    explicit Connection(tcp::socket s) : socket(std::move(s)) {}
    tcp::socket socket;
    std::thread thread;
    // Set by the connection's own thread after Serve returns; Launch reads it to know that joining
    // will not wait on a live request.
    std::atomic<bool> done{false};
    // Deadline of the read in progress (steady clock ticks); 0 while not reading.
    std::atomic<int64_t> deadline{0};
};

// Uses the same unit and epoch as the deadline ArmDeadline stores, because both come from
// time_since_epoch().count() of the steady clock.
int64_t Now() { return SteadyClock::now().time_since_epoch().count(); }

std::string ContentTypeHeader(const HttpReply& r) {
    // Without a content type the server default is returned and charset is ignored. With
    // "application/json" and "utf-8" the result is "application/json; charset=utf-8".
    if (r.contentType.empty()) return kServerDefaultContentType;
    return r.charset.empty() ? r.contentType : r.contentType + "; charset=" + r.charset;
}

template <class Body>
void FillHeaders(http::response<Body>& res, const HttpReply& r, bool keepAlive) {
    res.result(static_cast<unsigned>(r.status));
    if (!r.reason.empty()) res.reason(r.reason);
    if (!r.noContentType) res.set(http::field::content_type, ContentTypeHeader(r));
    if (!r.contentEncoding.empty()) res.set(http::field::content_encoding, r.contentEncoding);
    // insert appends rather than replaces, so a handler header with a name already set here, such
    // as Content-Type, is sent a second time.
    for (const auto& [name, value] : r.headers) res.insert(name, value);
    res.keep_alive(keepAlive);
}

// Writes one reply; false when the connection is gone.
bool WriteReply(tcp::socket& socket, const HttpReply& r, bool keepAlive, bool headOnly) {
    beast::error_code ec;
    // A file that cannot be opened is answered with a plain 404 instead. The recursion ends
    // because the replacement reply has no filePath.
    if (!r.filePath.empty()) {
        http::response<http::file_body> res;
        FillHeaders(res, r, keepAlive);
        res.body().open(r.filePath.c_str(), beast::file_mode::scan, ec);
        if (ec) {
            HttpReply gone;
            gone.status = 404;
            gone.body = "HTTP/1.1 404 Url Not Found";
            return WriteReply(socket, gone, keepAlive, headOnly);
        }
        // Sets Content-Length from the file size, so a HEAD reply, which writes only the header,
        // still announces the length.
        res.prepare_payload();
        http::response_serializer<http::file_body> sr{res};
        if (headOnly) http::write_header(socket, sr, ec);
        else http::write(socket, sr, ec);
        return !ec;
    }
    http::response<http::string_body> res;
    FillHeaders(res, r, keepAlive);
    // With sendBody false the body stays empty, so the announced length is 0.
    if (r.sendBody) res.body() = r.body;
    res.prepare_payload();
    http::response_serializer<http::string_body> sr{res};
    if (headOnly) http::write_header(socket, sr, ec);
    else http::write(socket, sr, ec);
    return !ec;
}

// Used for the server's own error replies; these carry the server's default content type.
bool WritePlain(tcp::socket& socket, int status, const std::string& body, bool keepAlive,
                const HeaderList& headers = {}) {
    HttpReply r;
    r.status = status;
    r.body = body;
    r.headers = headers;
    return WriteReply(socket, r, keepAlive, false);
}

}  // namespace

struct THttpServer::Impl {
    explicit Impl(Handler h) : handler(std::move(h)) {}

    Handler handler;
    asio::io_context ioc;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<asio::steady_timer> watchdog;
    std::thread acceptThread;
    std::atomic<bool> listening{false};
    uint16_t port = 0;
    // Only a value above 0 turns on read deadlines and the watchdog.
    int timeoutMs = -1;
    std::size_t bodyLimit = 0;

    std::mutex connectionsMutex;
    std::list<std::shared_ptr<Connection>> connections;

    void Accept() {
        // Each completion arms the next accept, so one accept is pending at a time. Accept errors
        // other than an abort skip the socket and accepting goes on; an abort or a closed acceptor
        // ends the chain, which lets ioc.run return.
        acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
            if (!ec) Launch(std::move(socket));
            Accept();
        });
    }

    void Launch(tcp::socket socket) {
        auto conn = std::make_shared<Connection>(std::move(socket));
        // Uses the same lock as the watchdog and Stop, so the list is never walked while it is
        // being changed.
        std::lock_guard<std::mutex> lock(connectionsMutex);
        // Reap connections whose threads have ended.
        for (auto it = connections.begin(); it != connections.end();) {
            if ((*it)->done) {
                (*it)->thread.join();
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
        connections.push_back(conn);
        // The thread is assigned while the lock is held, so Stop, which takes the lock before
        // joining, never sees an entry whose thread is not yet set.
        conn->thread = std::thread([this, conn] {
            Serve(*conn);
            conn->done = true;
        });
    }

    void Watch() {
        // Runs on the io thread. A read can overrun its deadline by up to one 50 ms tick before
        // the socket is shut down. The chain re-arms until the timer is cancelled, which shows up
        // as ec.
        watchdog->expires_after(std::chrono::milliseconds(50));
        watchdog->async_wait([this](beast::error_code ec) {
            if (ec) return;
            const int64_t now = Now();
            std::lock_guard<std::mutex> lock(connectionsMutex);
            for (auto& c : connections) {
                const int64_t d = c->deadline.load();
                beast::error_code ignored;
                if (d != 0 && d < now) c->socket.shutdown(tcp::socket::shutdown_both, ignored);
            }
            Watch();
        });
    }

    void ArmDeadline(Connection& c) {
        // With time-outs off the deadline stays 0, which the watchdog skips. The header phase arms
        // the deadline once, so the whole header must arrive within timeoutMs. The body phase
        // re-arms it before each read, so a slow but steady body is not cut off.
        if (timeoutMs > 0)
            c.deadline = (SteadyClock::now() + std::chrono::milliseconds(timeoutMs)).time_since_epoch().count();
    }

    void Serve(Connection& c) {
        // Declared outside the loop so that bytes read past one request are kept for the next
        // request's parser.
        beast::flat_buffer buffer;
        beast::error_code ec;
        while (true) {
            // A fresh parser for each request, because a Beast parser handles a single message.
            http::request_parser<http::string_body> parser;
            parser.header_limit(kHeaderLimit);
            parser.body_limit(bodyLimit);
            ArmDeadline(c);
            while (!ec && !parser.is_header_done()) http::read_some(c.socket, buffer, parser, ec);
            if (ec) {
                // A 400 is sent only when bytes were buffered, so a keep-alive client that closes
                // while idle, or a socket shut down by the watchdog before any byte arrived, gets
                // no reply.
                if (ec == http::error::header_limit)
                    WritePlain(c.socket, 431, "Request Header Fields Too Large", false);
                else if (ec == http::error::body_limit)  // announced length already too large
                    WritePlain(c.socket, 413, "Request Entity Too Large", false);
                else if (ec != http::error::end_of_stream && ec != asio::error::eof && buffer.size() > 0)
                    WritePlain(c.socket, 400, "Bad Request", false);
                break;
            }
            if (const auto expect = parser.get()[http::field::expect]; SameText(std::string(expect), "100-continue")) {
                // Sent only after the header has passed its limits, including a Content-Length
                // already over the body limit, and before any body is read.
                http::response<http::empty_body> cont{http::status::continue_, parser.get().version()};
                http::write(c.socket, cont, ec);
                if (ec) break;
            }
            while (!ec && !parser.is_done()) {
                ArmDeadline(c);
                http::read_some(c.socket, buffer, parser, ec);
            }
            // Cleared so the watchdog cannot shut the socket down while the handler runs; handler
            // time is not limited.
            c.deadline = 0;
            if (ec) {
                if (ec == http::error::body_limit) WritePlain(c.socket, 413, "Request Entity Too Large", false);
                break;
            }
            // release moves the finished message out of the parser.
            if (!Respond(c, parser.release())) break;
        }
        beast::error_code ignored;
        c.socket.shutdown(tcp::socket::shutdown_both, ignored);
    }

    // Runs the handler for one request and writes its reply; false ends the connection.
    bool Respond(Connection& c, http::request<http::string_body> msg) {
        HttpRequest req;
        req.method = std::string(msg.method_string());
        req.target = std::string(msg.target());
        // Any version other than 1.0 is reported as "HTTP/1.1".
        req.version = msg.version() == 10 ? "HTTP/1.0" : "HTTP/1.1";
        for (const auto& field : msg) req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        const std::string* type = req.Header("Content-Type");
        // A url-encoded body goes into formText and body stays empty. ContainsText still matches
        // when parameters such as a charset follow the type.
        if (type && ContainsText(*type, "application/x-www-form-urlencoded")) req.formText = std::move(msg.body());
        else req.body = std::move(msg.body());
        beast::error_code ec;
        const auto peer = c.socket.remote_endpoint(ec);
        if (!ec) {
            req.peerIp = peer.address().to_string();
            req.peerPort = peer.port();
        }
        // Beast's keep_alive takes the HTTP version and the Connection header into account.
        const bool keepAlive = msg.keep_alive();
        const bool headOnly = msg.method() == http::verb::head;

        // The HTTP layer itself refuses schemes other than Basic.
        if (const std::string* auth = req.Header("Authorization")) {
            // An Authorization header that is not Basic is answered with 401 and a Basic
            // challenge, and the handler is never called. The connection stays open only if the
            // client asked for keep-alive and the write succeeded.
            if (!TRequestHandler::ExtractBasic(*auth, req.user, req.password))
                return WritePlain(c.socket, 401, "Unsupported authorization scheme.", keepAlive,
                                  {{"WWW-Authenticate", "Basic"}}) &&
                       keepAlive;
        }

        bool sentEarly = false;
        bool alive = true;
        // Lets the handler send its reply before it returns. Only the first call writes; after
        // that, later calls and the reply object are ignored, and alive reflects that first write.
        WriteNow writeNow = [&](const HttpReply& early) {
            if (sentEarly) return;
            sentEarly = true;
            alive = WriteReply(c.socket, early, keepAlive, headOnly);
        };
        HttpReply reply;
        try {
            handler(req, reply, writeNow);
        } catch (const std::exception& e) {
            // The partial reply is discarded and a 500 carries the exception text. If an early
            // reply was already sent, this 500 is never written.
            reply = HttpReply{};
            reply.status = 500;
            reply.body = e.what();
        }
        if (!sentEarly) alive = WriteReply(c.socket, reply, keepAlive, headOnly);
        return alive && keepAlive;
    }
};

THttpServer::THttpServer(Handler handler) : FImpl(std::make_unique<Impl>(std::move(handler))) {}

THttpServer::~THttpServer() { Stop(); }

void THttpServer::Start(uint16_t port, int requestTimeoutMs, std::size_t bodyLimit) {
    if (FImpl->listening) return;
    auto& d = *FImpl;
    d.timeoutMs = requestTimeoutMs;
    d.bodyLimit = bodyLimit;
    // Required before a restart, because run() has returned after an earlier Stop.
    d.ioc.restart();
    try {
        // On any socket error the acceptor is not kept, listening stays false, and the error is
        // rethrown as std::runtime_error with its message.
        auto acceptor = std::make_unique<tcp::acceptor>(d.ioc);
        const tcp::endpoint endpoint(tcp::v4(), port);
        acceptor->open(endpoint.protocol());
        acceptor->set_option(asio::socket_base::reuse_address(true));
        acceptor->bind(endpoint);
        acceptor->listen(asio::socket_base::max_listen_connections);
        // Read back from the socket so that Port() reports the port the system chose when 0 was
        // requested.
        d.port = acceptor->local_endpoint().port();
        d.acceptor = std::move(acceptor);
    } catch (const boost::system::system_error& e) {
        throw std::runtime_error(e.code().message());
    }
    d.Accept();
    if (requestTimeoutMs > 0) {
        d.watchdog = std::make_unique<asio::steady_timer>(d.ioc);
        d.Watch();
    }
    d.listening = true;
    // run() returns only once both the accept chain and the watchdog chain have ended, which is
    // what Stop arranges.
    d.acceptThread = std::thread([&d] { d.ioc.run(); });
}

void THttpServer::Stop() {
    auto& d = *FImpl;
    if (!d.listening) return;
    // The acceptor and timer are touched only on the io thread. Closing makes the pending accept
    // finish with operation_aborted and the cancel ends the watchdog chain, so run() runs out of
    // work and the join below returns.
    asio::post(d.ioc, [&d] {
        beast::error_code ignored;
        d.acceptor->close(ignored);
        if (d.watchdog) d.watchdog->cancel();
    });
    d.acceptThread.join();
    d.acceptor.reset();
    d.watchdog.reset();
    std::list<std::shared_ptr<Connection>> open;
    {
        // Requests still in progress end without a reply.
        std::lock_guard<std::mutex> lock(d.connectionsMutex);
        for (auto& c : d.connections) {
            beast::error_code ignored;
            // Shutdown makes the blocking reads and writes of each connection thread fail, so the
            // threads leave Serve. A handler that is still running finishes first, and its reply
            // write then fails.
            c->socket.shutdown(tcp::socket::shutdown_both, ignored);
        }
        // The list is swapped out under the lock and joined outside it; no new connections can
        // arrive, because the io thread has already stopped.
        open.swap(d.connections);
    }
    for (auto& c : open) c->thread.join();
    d.listening = false;
}

bool THttpServer::Listening() const { return FImpl->listening; }

uint16_t THttpServer::Port() const { return FImpl->port; }

}  // namespace mesaflux::server
