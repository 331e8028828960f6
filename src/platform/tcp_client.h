// A TCP client socket: connects to a host and port within a time-out, sends byte strings,
// receives with time-outs (exact count, one packet, up to a terminator), counts and
// discards waiting data, caps the bandwidth. Every failure raises ESocketError.
// Not thread-safe: one caller at a time.
#pragma once

#include "common/byte_string.h"
#include "platform/fd_channel.h"

#include <cstddef>
#include <string>

namespace mesaflux::platform {

class TcpClient {
public:
    TcpClient();
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Connection time-out in milliseconds; 0 or less leaves it to the system.
    void SetConnectTimeout(int ms) { FConnectTimeout = ms; }
    int ConnectTimeout() const { return FConnectTimeout; }
    // Longest a send may go without the peer taking a byte, in milliseconds. Generous by
    // default: a printer busy with a large picture stops reading for a while.
    void SetSendTimeout(int ms) { FSendTimeout = ms; }
    int SendTimeout() const { return FSendTimeout; }

    // Connects to `host` (name or address) and the numeric `port`; raises on refusal,
    // unreachable host or time-out.
    void Connect(const std::string& host, const std::string& port);
    // Closes the connection when open; never raises.
    void Close();
    bool IsConnected() const { return FChannel.Attached(); }

    // Sends every byte; raises when the peer is gone or stops taking data for the time-out.
    void Send(const ByteString& data);

    ByteString RecvExact(std::size_t n, int timeoutMs);
    ByteString RecvPacket(int timeoutMs);
    ByteString RecvTerminated(const ByteString& terminator, int timeoutMs);
    unsigned char RecvByte(int timeoutMs);
    std::size_t WaitingData();
    // Discards what was received and not yet read.
    void Purge();

    void SetMaxBandwidth(int bytesPerSecond) { FChannel.SetMaxBandwidth(bytesPerSecond); }
    int MaxBandwidth() const { return FChannel.MaxBandwidth(); }

private:
    [[noreturn]] void Raise(const std::string& message, int code);
    void RequireConnected();

    FdChannel FChannel;
    int FConnectTimeout = 3000;
    int FSendTimeout = 60000;
};

}  // namespace mesaflux::platform
