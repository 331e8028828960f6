/*
 * Implements SerialPort on a Linux tty through termios2 ioctls, so any integer baud rate can be
 * set. Transfers, time-outs and the bandwidth cap go through FdChannel, which holds the descriptor
 * and raises through a callback that throws ESerialError. A port is set up by Open and then
 * Configure. Most other calls raise EBADF while the port is closed, but WaitingData gives 0. The
 * optional status callback is told of each step. ListSerialPorts scans /sys/class/tty and needs no
 * port object.
 */
#include "platform/serial_port.h"

#include "platform/platform_error.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

// termios2 (any baud rate, mark/space parity); <termios.h> must stay out of this file
// because it declares a different struct termios.
#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace mesaflux::platform {

namespace {

struct BaudCode {
    int rate;
    tcflag_t code;
};

// Rates listed here get their own speed code. Any other rate is set through BOTHER, with the
// number carried in c_ispeed and c_ospeed.
constexpr BaudCode kBaudTable[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

}  // namespace

// The channel is given a callback that throws ESerialError, so its failures come out as this
// port's error type.
SerialPort::SerialPort()
    : FChannel([this](const std::string& m, int c) { Raise(m, c); }) {}

SerialPort::~SerialPort() { Close(); }

void SerialPort::Raise(const std::string& message, int code) { throw ESerialError(message, code); }

void SerialPort::Notify(Status reason, const std::string& text) {
    if (FOnStatus) FOnStatus(reason, text);
}

void SerialPort::RequireOpen() {
    if (!IsOpen()) Raise("Porta serial não está aberta", EBADF);
}

bool SerialPort::IsOpen() const { return FChannel.Attached(); }

void SerialPort::Open(const std::string& device) {
    Close();
    Notify(Status::Open, device);
    // O_NONBLOCK keeps open from waiting for the carrier-detect line. O_NOCTTY keeps the device
    // from becoming the process's controlling terminal.
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved before any string building can change it. A missing device therefore
        // reaches the caller as ENOENT in Code().
        int e = errno;
        Raise("Não foi possível abrir " + device + ": " + SystemErrorText(e), e);
    }
    // Keep other programs from writing into the middle of our data.
    ::ioctl(fd, TIOCEXCL);
    FDevice = device;
    FChannel.Attach(fd, device, false);
}

void SerialPort::Close() {
    if (!IsOpen()) return;
    Notify(Status::Close, FDevice);
    int fd = FChannel.Detach();
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

void SerialPort::Configure(int baud, int dataBits, char parity, int stopCode, bool softFlow, bool hardFlow) {
    RequireOpen();
    Notify(Status::Configure, std::to_string(baud) + "," + std::to_string(dataBits) + "," + parity + "," +
                                  std::to_string(stopCode));
    // This is checked before any ioctl runs, so a zero or negative rate leaves the device
    // untouched.
    if (baud <= 0) Raise("Velocidade inválida: " + std::to_string(baud), EINVAL);
    int fd = FChannel.Fd();
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) < 0) {
        int e = errno;
        Raise("Erro ao ler a configuração de " + FDevice + ": " + SystemErrorText(e), e);
    }
    // Raw bytes both ways: no echo, no line editing, no translation of CR/LF.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                        IXANY | INPCK);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Every size, parity, stop-bit, flow and speed bit is cleared here, so the switches below set
    // them from scratch whatever was configured before.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | CIBAUD);
    t.c_cflag |= CLOCAL | CREAD;

    switch (dataBits) {
        case 5: t.c_cflag |= CS5; break;
        case 6: t.c_cflag |= CS6; break;
        case 7: t.c_cflag |= CS7; break;
        case 8: t.c_cflag |= CS8; break;
        // Raising here leaves the device as it was, because TCSETS2 has not run yet. The same
        // holds for a bad parity.
        default: Raise("Bits de dados inválidos: " + std::to_string(dataBits), EINVAL);
    }
    switch (parity) {
        case 'N': break;
        case 'O': t.c_cflag |= PARENB | PARODD; break;
        case 'E': t.c_cflag |= PARENB; break;
        // Mark parity sends a constant 1 parity bit, set with CMSPAR and PARODD. Space parity is
        // the same without PARODD.
        case 'M': t.c_cflag |= PARENB | CMSPAR | PARODD; break;
        case 'S': t.c_cflag |= PARENB | CMSPAR; break;
        default: Raise(std::string("Paridade inválida: ") + parity, EINVAL);
    }
    // Linux gives 1.5 stop bits for CSTOPB with 5 data bits, 2 otherwise.
    if (stopCode == 1 || stopCode == 2) t.c_cflag |= CSTOPB;
    // Any stopCode other than 1 or 2, including 0, leaves one stop bit.
    if (softFlow) t.c_iflag |= IXON | IXOFF;
    if (hardFlow) t.c_cflag |= CRTSCTS;

    auto it = std::find_if(std::begin(kBaudTable), std::end(kBaudTable), [&](const BaudCode& b) { return b.rate == baud; });
    // For example, 9600 is in the table and sets B9600. 250000 is not, so BOTHER makes the driver
    // take 250000 from c_ispeed and c_ospeed.
    t.c_cflag |= it != std::end(kBaudTable) ? it->code : static_cast<tcflag_t>(BOTHER);
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    // With VMIN 1 and VTIME 0, a blocking read returns as soon as one byte arrives. Per-call
    // time-outs are handed to the channel instead.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (::ioctl(fd, TCSETS2, &t) < 0) {
        int e = errno;
        Raise("Erro ao configurar " + FDevice + ": " + SystemErrorText(e), e);
    }
}

void SerialPort::SetModemLine(int line, bool on) {
    RequireOpen();
    // TIOCMBIS sets, and TIOCMBIC clears, only the bits in line; the other modem lines keep their
    // state.
    if (::ioctl(FChannel.Fd(), on ? TIOCMBIS : TIOCMBIC, &line) < 0) {
        int e = errno;
        // A device without modem lines (a pseudo-terminal, some adapters) has nothing to drive.
        if (e == ENOTTY || e == EINVAL) {
            // This is reported but not raised, so code that drives RTS or DTR still runs on such
            // devices.
            Notify(Status::Configure, "sem linhas de controle");
            return;
        }
        Raise("Erro ao mudar as linhas de controle de " + FDevice + ": " + SystemErrorText(e), e);
    }
}

bool SerialPort::ModemLine(int line) {
    RequireOpen();
    int bits = 0;
    if (::ioctl(FChannel.Fd(), TIOCMGET, &bits) < 0) {
        int e = errno;
        Raise("Erro ao ler as linhas de controle de " + FDevice + ": " + SystemErrorText(e), e);
    }
    // line is a single TIOCM_ mask bit, so the result is that line's current level.
    return (bits & line) != 0;
}

void SerialPort::SetRTS(bool on) { SetModemLine(TIOCM_RTS, on); }
void SerialPort::SetDTR(bool on) { SetModemLine(TIOCM_DTR, on); }
bool SerialPort::CTS() { return ModemLine(TIOCM_CTS); }
bool SerialPort::DSR() { return ModemLine(TIOCM_DSR); }

void SerialPort::Purge() {
    RequireOpen();
    Notify(Status::Purge, FDevice);
    // TCIOFLUSH drops what the driver holds in both directions.
    if (::ioctl(FChannel.Fd(), TCFLSH, TCIOFLUSH) < 0) {
        int e = errno;
        Raise("Erro ao limpar " + FDevice + ": " + SystemErrorText(e), e);
    }
    // The channel's own received bytes are dropped as well, so nothing read before the purge is
    // returned later.
    FChannel.DropReceived();
}

std::size_t SerialPort::Write(const char* data, std::size_t n) {
    RequireOpen();
    // Gives a partial count, or 0, when the port stops taking data within FDeadlockTimeout (for
    // example, held back by flow control).
    std::size_t w = FChannel.WriteSome(data, n, FDeadlockTimeout);
    Notify(Status::Write, std::to_string(w));
    return w;
}

ByteString SerialPort::RecvExact(std::size_t n, int timeoutMs) {
    RequireOpen();
    auto r = FChannel.RecvExact(n, timeoutMs);
    Notify(Status::Read, std::to_string(r.size()));
    return r;
}

ByteString SerialPort::RecvPacket(int timeoutMs) {
    RequireOpen();
    auto r = FChannel.RecvPacket(timeoutMs);
    Notify(Status::Read, std::to_string(r.size()));
    return r;
}

ByteString SerialPort::RecvTerminated(const ByteString& terminator, int timeoutMs) {
    RequireOpen();
    auto r = FChannel.RecvTerminated(terminator, timeoutMs);
    Notify(Status::Read, std::to_string(r.size()));
    return r;
}

unsigned char SerialPort::RecvByte(int timeoutMs) {
    RequireOpen();
    return FChannel.RecvByte(timeoutMs);
}

// There is no RequireOpen here: a closed port simply has nothing waiting.
std::size_t SerialPort::WaitingData() { return IsOpen() ? FChannel.WaitingData() : 0; }

std::vector<std::string> ListSerialPorts(int maxIndex) {
    static const char* const kFamilies[] = {"ttyS", "ttyUSB", "ttyACM", "ttyAMA", "rfcomm"};
    std::vector<std::pair<std::pair<int, int>, std::string>> found;
    // A zero or negative limit could match no index, so nothing is scanned.
    if (maxIndex <= 0) return {};
    std::error_code ec;
    // Passing ec keeps a missing /sys/class/tty from raising; the loop then sees no entries.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/tty", ec)) {
        std::string name = entry.path().filename().string();
        for (int f = 0; f < static_cast<int>(std::size(kFamilies)); ++f) {
            std::string prefix = kFamilies[f];
            // At least one character must follow the prefix. For example, ttyUSB3 matches ttyUSB,
            // but ttyS on its own matches nothing.
            if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
            std::string digits = name.substr(prefix.size());
            // More than six digits is rejected, so stoi cannot overflow an int.
            if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            int index = std::stoi(digits);
            if (index >= maxIndex) continue;
            std::string dev = "/dev/" + name;
            if (prefix == "ttyS") {
                // The standard ports are always registered; keep those with a UART behind them.
                int fd = ::open(dev.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) {
                    // An open that fails for any other reason, such as missing permission, still
                    // lists the port.
                    if (errno == ENOENT || errno == EIO || errno == ENXIO || errno == ENODEV) continue;
                } else {
                    serial_struct info{};
                    // PORT_UNKNOWN means the kernel found no UART behind the port. If TIOCGSERIAL
                    // itself fails, the port is kept.
                    bool none = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN;
                    ::close(fd);
                    if (none) continue;
                }
            } else if (!std::filesystem::exists(dev, ec)) {
                continue;
            }
            // The key is (family position, number), so the sort gives kFamilies order and then
            // numeric order: ttyS2 comes before ttyS10.
            found.push_back({{f, index}, dev});
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& p : found) out.push_back(std::move(p.second));
    return out;
}

}  // namespace mesaflux::platform
