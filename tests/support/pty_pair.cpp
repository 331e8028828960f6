/*
 * Opens a pseudo-terminal in raw mode and gives the test byte-level, deadline-bound access to its
 * master end while the device uses the slave path. The master is non-blocking, so reads and writes
 * wait through poll. Once CloseMaster sets the master to -1, reads return empty and any non-empty
 * write throws.
 */
#include "support/pty_pair.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace mesaflux::testing {

PtyPair::PtyPair() {
    termios raw{};
    ::cfmakeraw(&raw);
    char name[128] = {};
    if (::openpty(&FMaster, &FSlave, name, &raw, nullptr) < 0) throw std::runtime_error("openpty failed");
    // The path is copied from openpty's buffer; both descriptors are then made close-on-exec so
    // programs the test spawns do not hold them open.
    FSlavePath = name;
    ::fcntl(FMaster, F_SETFD, FD_CLOEXEC);
    ::fcntl(FSlave, F_SETFD, FD_CLOEXEC);
    ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() {
    CloseMaster();
    if (FSlave >= 0) ::close(FSlave);
}

ByteString PtyPair::ReadMaster(std::size_t n, std::chrono::milliseconds timeout) {
    ByteString out;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.size() < n && FMaster >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{FMaster, POLLIN, 0};
        // A timeout or failed poll goes back to the top, where the deadline check ends the loop.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        // Never asks for more than is still missing, so the result holds at most n bytes.
        ssize_t r = ::read(FMaster, buf, std::min(sizeof buf, n - out.size()));
        if (r > 0) out.append(buf, static_cast<std::size_t>(r));
        else if (r < 0 && errno != EAGAIN && errno != EINTR) break;
    }
    return out;
}

ByteString PtyPair::ReadAvailable(std::chrono::milliseconds quiet) {
    ByteString out;
    while (FMaster >= 0) {
        pollfd p{FMaster, POLLIN, 0};
        // Each wait lasts up to quiet, so data that keeps arriving keeps the loop going with no
        // overall limit.
        if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) break;
        char buf[4096];
        ssize_t r = ::read(FMaster, buf, sizeof buf);
        if (r > 0) out.append(buf, static_cast<std::size_t>(r));
        else if (r < 0 && errno != EAGAIN && errno != EINTR) break;
    }
    return out;
}

void PtyPair::WriteMaster(const ByteString& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = ::write(FMaster, bytes.data() + done, bytes.size() - done);
        if (w > 0) done += static_cast<std::size_t>(w);
        else if (w < 0 && errno != EAGAIN && errno != EINTR) throw std::runtime_error("pty write failed");
        else {
            // A full buffer (EAGAIN) or a zero-byte write waits up to 100 ms for room, then
            // retries.
            pollfd p{FMaster, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
}

void PtyPair::CloseMaster() {
    // A second call does nothing, which the destructor relies on after an explicit close.
    if (FMaster >= 0) ::close(FMaster);
    FMaster = -1;
}

}  // namespace mesaflux::testing
