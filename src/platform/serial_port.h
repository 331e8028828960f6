// A serial port: open by device name, line settings (any baud rate, 5-8 data bits,
// N/O/E/M/S parity, 1, 1.5 or 2 stop bits, XON/XOFF or RTS/CTS flow), modem lines,
// writes that report how much was taken, reads with time-outs, a bandwidth cap.
// Every failure raises ESerialError. Not thread-safe: one caller at a time.
#pragma once

#include "common/byte_string.h"
#include "platform/fd_channel.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace mesaflux::platform {

class SerialPort {
public:
    enum class Status { Open, Configure, Write, Read, Purge, Close };
    // Told of each step the port takes, with a short text.
    using StatusCallback = std::function<void(Status reason, const std::string& text)>;

    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device for reading and writing, in raw mode. A missing device raises
    // ESerialError with Code() == 2 (no such file).
    void Open(const std::string& device);
    // Closes the port when open; never raises.
    void Close();
    bool IsOpen() const;
    const std::string& Device() const { return FDevice; }

    // parity: 'N', 'O', 'E', 'M' or 'S'; stopCode: 0 = 1 bit, 1 = 1.5 bits, 2 = 2 bits.
    // Baud rates outside the standard table are set as custom rates.
    void Configure(int baud, int dataBits, char parity, int stopCode, bool softFlow, bool hardFlow);

    void SetRTS(bool on);
    void SetDTR(bool on);
    bool CTS();
    bool DSR();

    // Discards the input and output buffers.
    void Purge();

    // Longest wait of one write or one blocked transfer, in milliseconds.
    void SetDeadlockTimeout(int ms) { FDeadlockTimeout = ms; }
    int DeadlockTimeout() const { return FDeadlockTimeout; }

    // Writes what the port takes within the dead-lock time-out; gives the count (0 when
    // the port took nothing). Raises when the device is gone.
    std::size_t Write(const char* data, std::size_t n);

    ByteString RecvExact(std::size_t n, int timeoutMs);
    ByteString RecvPacket(int timeoutMs);
    ByteString RecvTerminated(const ByteString& terminator, int timeoutMs);
    unsigned char RecvByte(int timeoutMs);
    std::size_t WaitingData();

    void SetMaxBandwidth(int bytesPerSecond) { FChannel.SetMaxBandwidth(bytesPerSecond); }
    int MaxBandwidth() const { return FChannel.MaxBandwidth(); }

    void SetOnStatus(StatusCallback cb) { FOnStatus = std::move(cb); }

private:
    void Notify(Status reason, const std::string& text);
    void SetModemLine(int line, bool on);
    bool ModemLine(int line);
    [[noreturn]] void Raise(const std::string& message, int code);
    void RequireOpen();

    FdChannel FChannel;
    std::string FDevice;
    int FDeadlockTimeout = 3000;
    StatusCallback FOnStatus;
};

// The serial devices present on this machine (ttyS*, ttyUSB*, ttyACM*, ttyAMA*, rfcomm*
// under /sys/class/tty), as "/dev/..." paths, numbered below `maxIndex` in each family;
// a standard port without hardware behind it is left out. Sorted by family, then number.
std::vector<std::string> ListSerialPorts(int maxIndex);

}  // namespace mesaflux::platform
