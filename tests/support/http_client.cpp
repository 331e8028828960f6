#include "support/http_client.h"

#include "server/text_codec.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <chrono>
#include <functional>

namespace mesaflux::testing {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Linear scan; with repeated headers only the first value is returned.
std::string HttpResult::Header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (beast::iequals(n, name)) return v;
    return {};
}

bool HttpResult::HasHeader(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (beast::iequals(n, name)) return true;
    return false;
}

std::string BasicAuth(const std::string& user, const std::string& password) {
    // Example: "u" and "p" become "Basic " followed by the Base64 of "u:p".
    const std::string plain = user + ":" + password;
    return "Basic " + server::Base64Encode(plain);
}

HttpResult HttpCall(uint16_t port, const std::string& method, const std::string& target,
                    const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body) {
    HttpResult result;
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    beast::error_code ec;
    stream.expires_after(std::chrono::seconds(30));
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    // A refused connection leaves connected false and status 0, which tests can tell apart from
    // any real reply.
    if (ec) return result;
    result.connected = true;
    http::request<http::string_body> req;
    req.method_string(method);
    req.target(target);
    req.version(11);
    req.set(http::field::host, "127.0.0.1");
    for (const auto& [n, v] : headers) req.insert(n, v);
    // POST and PUT always get a Content-Length, 0 for an empty body; other methods get one only
    // when a body is given.
    if (!body.empty() || method == "POST" || method == "PUT") {
        req.body() = body;
        req.prepare_payload();
    }
    // Connection: close makes the server end the connection after its reply.
    req.keep_alive(false);
    http::write(stream, req, ec);
    if (ec) return result;
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    // A HEAD reply may announce a Content-Length with no body following; skip keeps the parser
    // from waiting for it.
    if (method == "HEAD") parser.skip(true);
    http::read(stream, buffer, parser, ec);
    // End of stream is accepted once the headers are in, for replies whose body runs until the
    // server closes; any other failure returns connected true with status 0.
    if (!parser.is_header_done() || (ec && ec != http::error::end_of_stream)) return result;
    const auto& res = parser.get();
    result.status = static_cast<int>(res.result_int());
    result.reason = std::string(res.reason());
    // Every field is copied in wire order, duplicates included.
    for (const auto& f : res) result.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    result.body = res.body();
    return result;
}

std::string RawExchange(uint16_t port, const std::string& bytes, int timeoutMs) {
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    beast::error_code ec;
    // One deadline for the whole exchange: when it passes the stream is closed and the pending
    // operation ends with an error.
    stream.expires_after(std::chrono::milliseconds(timeoutMs));
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return {};
    std::string out;
    // The write's outcome is not checked; whatever the server answers is still read.
    asio::async_write(stream, asio::buffer(bytes), [](beast::error_code, std::size_t) {});
    std::array<char, 4096> chunk;
    // Each completed read appends its bytes, including on the read that errors, and starts the
    // next; end of file, a reset or the deadline ends the chain, and ioc.run() then returns.
    std::function<void()> readMore = [&] {
        stream.async_read_some(asio::buffer(chunk), [&](beast::error_code rec, std::size_t n) {
            out.append(chunk.data(), n);
            if (!rec) readMore();
        });
    };
    readMore();
    ioc.run();
    return out;
}

uint16_t FreePort() {
    asio::io_context ioc;
    // Port 0 asks the system for an unused port; the acceptor closes on return, releasing it.
    tcp::acceptor a(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}

}  // namespace mesaflux::testing
