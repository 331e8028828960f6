/*
 * Opens a TCP connection by trying each resolved address of the host in turn under one shared
 * deadline, then hands the connected socket to FChannel, which does all sending, receiving and
 * buffering. Each send and receive first checks for a connection and raises ESocketError with
 * ENOTCONN otherwise. FChannel's own failures come back through Raise, so callers see one
 * exception type. Close ends the write side and drains waiting input before closing; the
 * destructor and the start of each Connect both run it.
 */
#include "platform/tcp_client.h"

#include "platform/platform_error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mesaflux::platform {

// FChannel reports its failures through this callback, which turns them into ESocketError.
TcpClient::TcpClient() : FChannel([this](const std::string& m, int c) { Raise(m, c); }) {}

TcpClient::~TcpClient() { Close(); }

void TcpClient::Raise(const std::string& message, int code) { throw ESocketError(message, code); }

void TcpClient::RequireConnected() {
    if (!IsConnected()) Raise("Socket não conectado", ENOTCONN);
}

void TcpClient::Connect(const std::string& host, const std::string& port) {
    Close();
    const std::string where = host + ":" + port;
    if (host.empty()) Raise("Endereço vazio em " + where, EINVAL);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICSERV makes a non-numeric port fail here, and that failure is reported with
    // EHOSTUNREACH like an unknown host.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* res = nullptr;
    int gai = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &res);
    if (gai != 0) Raise("Endereço inválido " + where + ": " + ::gai_strerror(gai), EHOSTUNREACH);
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(res, ::freeaddrinfo);

    // Every address of the host shares one deadline.
    const bool limited = FConnectTimeout > 0;
    // A non-positive FConnectTimeout is clamped, so the deadline stays at now and poll below waits
    // without limit. With 3000 ms, if the first address is refused after 2500 ms, the next address
    // gets only the remaining 500 ms.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(FConnectTimeout, 0));
    int lastError = ETIMEDOUT;
    for (addrinfo* ai = res; ai; ai = ai->ai_next) {
        int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        // The socket is non-blocking, so connect usually returns EINPROGRESS and the outcome is
        // learned by polling for POLLOUT and then reading SO_ERROR. An immediate success skips
        // this block.
        if (r < 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            for (;;) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                r = ::poll(&p, 1, limited ? static_cast<int>(std::max<long long>(left.count(), 0)) : -1);
                if (r < 0 && errno == EINTR) continue;
                break;
            }
            if (r == 0) {
                lastError = ETIMEDOUT;
                ::close(fd);
                break;  // deadline passed
            }
            int soError = 0;
            socklen_t len = sizeof soError;
            if (r < 0) soError = errno;
            else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) < 0) soError = errno;
            r = soError == 0 ? 0 : -1;
            // errno is set from the outcome because the shared failure path below reads errno.
            errno = soError;
        }
        if (r == 0) {
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            FChannel.Attach(fd, where, true);
            return;
        }
        lastError = errno;
        ::close(fd);
    }
    // A time-out, including one that stopped the address list early, gets its own message.
    // Otherwise the message carries the system text of the last address's error.
    if (lastError == ETIMEDOUT)
        Raise("Tempo esgotado conectando a " + where, ETIMEDOUT);
    Raise("Erro ao conectar a " + where + ": " + SystemErrorText(lastError), lastError);
}

void TcpClient::Close() {
    if (!IsConnected()) return;
    int fd = FChannel.Detach();
    // End our side first and drop unread answers, so the close is an orderly one: closing
    // with unread input would reset the connection and could cost the peer our last bytes.
    ::shutdown(fd, SHUT_WR);
    char buf[4096];
    while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
    ::close(fd);
}

void TcpClient::Send(const ByteString& data) {
    RequireConnected();
    // A zero or negative send time-out is passed on as 1 ms.
    FChannel.WriteAll(data.data(), data.size(), std::max(FSendTimeout, 1));
}

ByteString TcpClient::RecvExact(std::size_t n, int timeoutMs) {
    RequireConnected();
    return FChannel.RecvExact(n, timeoutMs);
}

ByteString TcpClient::RecvPacket(int timeoutMs) {
    RequireConnected();
    return FChannel.RecvPacket(timeoutMs);
}

ByteString TcpClient::RecvTerminated(const ByteString& terminator, int timeoutMs) {
    RequireConnected();
    return FChannel.RecvTerminated(terminator, timeoutMs);
}

unsigned char TcpClient::RecvByte(int timeoutMs) {
    RequireConnected();
    return FChannel.RecvByte(timeoutMs);
}

// Reports 0 rather than raising when not connected; Purge likewise does nothing then.
std::size_t TcpClient::WaitingData() { return IsConnected() ? FChannel.WaitingData() : 0; }

void TcpClient::Purge() {
    if (IsConnected()) FChannel.DropReceived();
}

}  // namespace mesaflux::platform
