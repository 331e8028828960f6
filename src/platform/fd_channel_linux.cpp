/*
 * Implements FdChannel with poll, read, send and an ioctl on one non-blocking descriptor. Fill
 * waits until a deadline and appends what ReadNow reads to FBuffer. The Recv methods take their
 * results from FBuffer and leave the unused bytes there for the next read. Writes and reads both
 * go through Pace, which sleeps to hold the bandwidth cap. Every error goes through Fail, so the
 * owner's Raise chooses the exception type.
 */
#include "platform/fd_channel.h"

#include "platform/platform_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mesaflux::platform {

namespace {

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Example: 5 ms left gives 6, and the cap of 2^30 keeps the value within poll's int timeout.
    if (left.count() <= 0) return 0;
    // Round up so that a wait never ends a little before its deadline.
    return static_cast<int>(std::min<long long>(left.count() + 1, 1 << 30));
}

std::chrono::steady_clock::time_point DeadlineAfter(int timeoutMs) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
}

}  // namespace

std::string SystemErrorText(int code) {
    char buf[256];
    // GNU strerror_r returns the text, which may or may not live in buf.
    return ::strerror_r(code, buf, sizeof buf);
}

FdChannel::FdChannel(Raise raise) : FRaise(std::move(raise)) {}

void FdChannel::Attach(int fd, std::string name, bool isSocket) {
    FFd = fd;
    FName = std::move(name);
    FIsSocket = isSocket;
    FBuffer.clear();
    FNextSlot = {};
}

int FdChannel::Detach() {
    int fd = FFd;
    FFd = -1;
    FBuffer.clear();
    return fd;
}

void FdChannel::Fail(const std::string& message, int code) {
    FRaise(message, code);
    throw EPlatformError(message, code);  // FRaise always throws; this keeps [[noreturn]] honest
}

void FdChannel::TimedOut() {
    Fail("Tempo esgotado aguardando dados de " + FName, ETIMEDOUT);
}

void FdChannel::Pace(std::size_t bytes) {
    if (FMaxBandwidth <= 0 || bytes == 0) return;
    auto now = Clock::now();
    // After an idle spell the slot restarts from now, so idle time earns no burst credit.
    if (FNextSlot < now) FNextSlot = now;
    // Example: at 1000 bytes/s, 100 bytes push the slot 100000 µs (0.1 s) ahead of the previous
    // one.
    FNextSlot += std::chrono::microseconds(static_cast<long long>(bytes) * 1000000 / FMaxBandwidth);
    std::this_thread::sleep_until(FNextSlot);
}

std::size_t FdChannel::WriteSome(const char* data, std::size_t n, int timeoutMs) {
    if (FFd < 0) Fail(FName + " não está aberta", EBADF);
    if (n == 0) return 0;
    // With a bandwidth cap, hand over about a tenth of a second's worth at a time.
    if (FMaxBandwidth > 0) n = std::min<std::size_t>(n, std::max(1, FMaxBandwidth / 10));

    pollfd p{FFd, POLLOUT, 0};
    int r;
    do {
        r = ::poll(&p, 1, std::max(timeoutMs, 0));
    } while (r < 0 && errno == EINTR);
    if (r < 0) Fail("Erro ao aguardar " + FName + ": " + SystemErrorText(errno), errno);
    if (r == 0) return 0;
    if (!(p.revents & POLLOUT)) {
        // A hang-up or error without write readiness raises, while other events just count as
        // nothing written.
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) Fail("Conexão perdida com " + FName, EIO);
        return 0;
    }
    ssize_t w;
    do {
        // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE.
        w = FIsSocket ? ::send(FFd, data, n, MSG_NOSIGNAL) : ::write(FFd, data, n);
    } while (w < 0 && errno == EINTR);
    if (w < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        int e = errno;
        Fail("Erro ao enviar dados para " + FName + ": " + SystemErrorText(e), e);
    }
    Pace(static_cast<std::size_t>(w));
    return static_cast<std::size_t>(w);
}

void FdChannel::WriteAll(const char* data, std::size_t n, int stallTimeoutMs) {
    std::size_t done = 0;
    while (done < n) {
        std::size_t w = WriteSome(data + done, n - done, stallTimeoutMs);
        // The stall time-out applies to each WriteSome call, so a slow but moving transfer can
        // take longer in total.
        if (w == 0) Fail("Tempo esgotado enviando dados para " + FName, ETIMEDOUT);
        done += w;
    }
}

std::size_t FdChannel::ReadNow() {
    char buf[4096];
    ssize_t r;
    do {
        r = ::read(FFd, buf, sizeof buf);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        int e = errno;
        Fail("Erro ao receber dados de " + FName + ": " + SystemErrorText(e), e);
    }
    // End of stream raises at once, so readers never get a short result.
    if (r == 0) Fail("Conexão encerrada por " + FName, ECONNRESET);
    FBuffer.append(buf, static_cast<std::size_t>(r));
    Pace(static_cast<std::size_t>(r));
    return static_cast<std::size_t>(r);
}

bool FdChannel::Fill(Clock::time_point deadline) {
    if (FFd < 0) Fail(FName + " não está aberta", EBADF);
    for (;;) {
        pollfd p{FFd, POLLIN, 0};
        int r = ::poll(&p, 1, RemainingMs(deadline));
        if (r < 0) {
            if (errno == EINTR) continue;
            Fail("Erro ao aguardar " + FName + ": " + SystemErrorText(errno), errno);
        }
        if (r == 0) return false;
        if (p.revents & POLLNVAL) Fail(FName + " não está aberta", EBADF);
        // A hang-up with data still queued is read first; read() then reports the end.
        if (ReadNow() > 0) return true;
        // poll can report readiness while read finds nothing (EAGAIN); the loop then waits again
        // until the deadline.
        if (Clock::now() >= deadline) return false;
    }
}

ByteString FdChannel::RecvExact(std::size_t n, int timeoutMs) {
    auto deadline = DeadlineAfter(timeoutMs);
    // Bytes beyond n stay buffered for the next read.
    while (FBuffer.size() < n) {
        if (!Fill(deadline)) TimedOut();
    }
    ByteString out = FBuffer.substr(0, n);
    FBuffer.erase(0, n);
    return out;
}

ByteString FdChannel::RecvPacket(int timeoutMs) {
    if (FBuffer.empty() && !Fill(DeadlineAfter(timeoutMs))) TimedOut();
    // Take also what is already waiting behind the first piece.
    while (WaitingData() > FBuffer.size() && ReadNow() > 0) {
    }
    ByteString out;
    out.swap(FBuffer);
    return out;
}

ByteString FdChannel::RecvTerminated(const ByteString& terminator, int timeoutMs) {
    if (terminator.empty()) return RecvPacket(timeoutMs);
    auto deadline = DeadlineAfter(timeoutMs);
    std::size_t from = 0;
    for (;;) {
        auto pos = FBuffer.find(terminator, from);
        if (pos != ByteString::npos) {
            ByteString out = FBuffer.substr(0, pos);
            FBuffer.erase(0, pos + terminator.size());
            return out;
        }
        // The terminator may straddle the end of what has arrived so far.
        from = FBuffer.size() >= terminator.size() ? FBuffer.size() - terminator.size() + 1 : 0;
        if (!Fill(deadline)) TimedOut();
    }
}

unsigned char FdChannel::RecvByte(int timeoutMs) {
    return static_cast<unsigned char>(RecvExact(1, timeoutMs)[0]);
}

std::size_t FdChannel::WaitingData() {
    if (FFd < 0) return FBuffer.size();
    int n = 0;
    // A failed ioctl counts as no kernel data, leaving only the buffered bytes.
    if (::ioctl(FFd, FIONREAD, &n) < 0) n = 0;
    return FBuffer.size() + static_cast<std::size_t>(std::max(n, 0));
}

void FdChannel::DropReceived() {
    FBuffer.clear();
    if (FFd < 0) return;
    char buf[4096];
    while (true) {
        // The loop runs until the descriptor has nothing more to give, either EAGAIN or end of
        // stream; MSG_DONTWAIT keeps a socket from blocking.
        ssize_t r = FIsSocket ? ::recv(FFd, buf, sizeof buf, MSG_DONTWAIT) : ::read(FFd, buf, sizeof buf);
        if (r > 0) continue;
        if (r < 0 && errno == EINTR) continue;
        break;
    }
}

}  // namespace mesaflux::platform
