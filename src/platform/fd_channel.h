// Byte transfer with time-outs over one non-blocking descriptor, shared by the serial
// port and the TCP client: partial writes, exact/packet/terminated reads, a bandwidth cap.
// Not thread-safe: one owner uses it from one thread at a time.
#pragma once

#include "common/byte_string.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace mesaflux::platform {

class FdChannel {
public:
    // Raises the owner's error kind; never returns.
    using Raise = std::function<void(const std::string& message, int code)>;

    explicit FdChannel(Raise raise);

    // Takes a descriptor already in non-blocking mode; `name` appears in messages.
    void Attach(int fd, std::string name, bool isSocket);
    // Forgets the descriptor (the owner closes it) and drops buffered input.
    int Detach();
    int Fd() const { return FFd; }
    bool Attached() const { return FFd >= 0; }
    const std::string& Name() const { return FName; }

    // Waits up to `timeoutMs` for room, then writes what the system accepts now (all of
    // `n` at best). Gives 0 when nothing could be written in time; raises when the other
    // end is gone or the write fails.
    std::size_t WriteSome(const char* data, std::size_t n, int timeoutMs);
    // Writes every byte; raises when no byte moves for `stallTimeoutMs`.
    void WriteAll(const char* data, std::size_t n, int stallTimeoutMs);

    // Reads; each raises on time-out, end of stream or failure.
    ByteString RecvExact(std::size_t n, int timeoutMs);
    // Whatever arrives first (everything already waiting), after waiting up to the time-out.
    ByteString RecvPacket(int timeoutMs);
    // Bytes up to `terminator` (removed); the bytes after it stay for the next read.
    ByteString RecvTerminated(const ByteString& terminator, int timeoutMs);
    unsigned char RecvByte(int timeoutMs);

    // Bytes received and not yet read.
    std::size_t WaitingData();
    // Discards what was received and not yet read.
    void DropReceived();

    // Bytes per second in both directions; 0 = no limit.
    void SetMaxBandwidth(int bytesPerSecond) { FMaxBandwidth = bytesPerSecond < 0 ? 0 : bytesPerSecond; }
    int MaxBandwidth() const { return FMaxBandwidth; }

private:
    using Clock = std::chrono::steady_clock;

    // Reads once what is available into FBuffer, waiting until `deadline`; false on time-out.
    bool Fill(Clock::time_point deadline);
    std::size_t ReadNow();
    void Pace(std::size_t bytes);
    [[noreturn]] void Fail(const std::string& message, int code);
    [[noreturn]] void TimedOut();

    Raise FRaise;
    int FFd = -1;
    bool FIsSocket = false;
    std::string FName;
    ByteString FBuffer;
    int FMaxBandwidth = 0;
    Clock::time_point FNextSlot{};
};

}  // namespace mesaflux::platform
