// Serial printers: the device on the slave side of a pseudo-terminal, the test playing
// the printer on the master side.
#include "device/device.h"

#include "platform/platform_error.h"
#include "support/hex_bytes.h"
#include "support/log_lines.h"
#include "support/pty_pair.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace mesaflux::device {
namespace {

using namespace std::chrono_literals;
using testing::PtyPair;
using testing::SameBytes;

// Each byte is i*7 modulo 256, plus one more for every 251 bytes, so the sequence does not repeat
// every 256 bytes and a lost, doubled or shifted chunk shows up; for example, i=1 gives 7 and
// i=251 gives (1757+1)&0xFF = 222.
ByteString Pattern(std::size_t n) {
    ByteString b(n, '\0');
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return b;
}

// Reads the line settings with TCGETS2, whose termios2 carries the exact speed in c_ospeed; the
// ioctl result is not checked, so a failed call returns the zeroed struct.
termios2 LineSettings(int fd) {
    termios2 t{};
    ioctl(fd, TCGETS2, &t);
    return t;
}

TEST(DeviceSerial, AppliesTheLineSettingsAtActivationAndWhileOpen) {
    PtyPair pty;
    TDevice dev;
    // A /dev/pts path is deduced as a serial port by the port grammar.
    dev.SetPorta(pty.SlavePath());
    ASSERT_TRUE(dev.IsSerialPort());
    dev.SetParamsString("BAUD=19200 DATA=7 PARITY=E STOP=2 HANDSHAKE=RTS/CTS");
    // Data reflects the parsed setting even before activation.
    EXPECT_EQ(dev.Data(), 7);
    dev.Ativar();
    // A pseudo-terminal always reports 8 data bits and no parity enable; the other
    // settings show as given.
    termios2 t = LineSettings(pty.MasterFd());
    EXPECT_EQ(t.c_ospeed, 19200u);
    EXPECT_FALSE(t.c_cflag & (PARODD | CMSPAR));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    // The port is put in raw mode: no line editing, no echo and no output processing, so bytes
    // pass unchanged.
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
    EXPECT_FALSE(t.c_oflag & OPOST);

    // A change while open reaches the port at once: an odd rate, mark parity, XON/XOFF.
    dev.SetBaud(250000);
    dev.SetParity(pMark);
    dev.SetData(8);
    dev.SetHandShake(hsXON_XOFF);
    t = LineSettings(pty.MasterFd());
    EXPECT_EQ(t.c_ospeed, 250000u);
    // Mark parity sets both CMSPAR and PARODD; space parity, checked below, sets CMSPAR alone.
    EXPECT_EQ(t.c_cflag & (CMSPAR | PARODD), static_cast<tcflag_t>(CMSPAR | PARODD));
    EXPECT_TRUE(t.c_iflag & IXON);
    // Switching to XON/XOFF also drops the RTS/CTS flag set at activation.
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    dev.SetParity(pSpace);
    t = LineSettings(pty.MasterFd());
    EXPECT_EQ(t.c_cflag & (CMSPAR | PARODD), static_cast<tcflag_t>(CMSPAR));
    dev.Desativar();
}

TEST(DeviceSerial, DeliversExactBytesThroughShortWrites) {
    PtyPair pty;
    testing::TempDir dir;
    TDevice dev;
    dev.SetArqLOG((dir / "dev.log").string());
    dev.SetPorta(pty.SlavePath());
    dev.Ativar();
    // Far more than the terminal buffer holds: the port takes it in parts while the
    // printer side reads slowly.
    const ByteString data = Pattern(300000);
    // The printer side takes at most 7000 bytes per read with a 5 s wait and pauses 1 ms between
    // reads; an empty read ends the loop, so a stalled send fails the comparison instead of
    // hanging.
    auto reader = std::async(std::launch::async, [&] {
        ByteString got;
        while (got.size() < data.size()) {
            ByteString part = pty.ReadMaster(std::min<std::size_t>(7000, data.size() - got.size()), 5s);
            if (part.empty()) break;
            got += part;
            std::this_thread::sleep_for(1ms);
        }
        return got;
    });
    dev.EnviaString(data);
    EXPECT_TRUE(SameBytes(data, reader.get()));
    dev.Desativar();
    // Each pass after a partial write restarts at the first byte not yet taken.
    auto lines = testing::LogTexts(dir / "dev.log");
    // More than one log line with the full piece size shows that the piece took several write
    // passes.
    EXPECT_GT(std::count(lines.begin(), lines.end(), "  BytesToSend:300000"), 1);
}

// Ten bytes in pieces of 4 make three pieces (4, 4, 2), each followed by a 20 ms pause.
TEST(DeviceSerial, PiecesAndPausesFollowCountAndInterval) {
    PtyPair pty;
    testing::TempDir dir;
    TDevice dev;
    dev.SetArqLOG((dir / "dev.log").string());
    dev.SetPorta(pty.SlavePath());
    dev.SetParamsString("SENDBYTESCOUNT=4 SENDBYTESINTERVAL=20");
    dev.Ativar();
    auto t0 = std::chrono::steady_clock::now();
    dev.EnviaString("0123456789");
    // Three pauses of 20 ms give the 60 ms lower bound, so a pause also follows the last piece.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 60ms);
    EXPECT_EQ(pty.ReadMaster(10, 2s), "0123456789");
    dev.Desativar();
    EXPECT_TRUE(testing::HasInOrder(testing::LogTexts(dir / "dev.log"),
                                    {"EnviaStringSerial(0123456789)", "  BytesToSend:4", "  Sleep(20)", "  BytesToSend:4",
                                     "  Sleep(20)", "  BytesToSend:4", "  Sleep(20)", "Desativar",
                                     "TryCloseSocket - Serial", "  Serial.InstanceActive", "  Serial.CloseSocket"}));
}

// The printer never reads, so the terminal buffer fills and every further write times out; ten
// such writes in a row raise the send error naming the port.
TEST(DeviceSerial, TenWritesThatTakeNothingRaiseTheSendError) {
    PtyPair pty;  // the printer never reads
    testing::TempDir dir;
    TDevice dev;
    dev.SetArqLOG((dir / "dev.log").string());
    dev.SetPorta(pty.SlavePath());
    dev.Ativar();
    // Set after activation; it bounds each single write, here to 20 ms.
    dev.SetTimeOutMilissegundos(20);  // dead-lock time-out of each write
    try {
        dev.EnviaString(ByteString(1 << 20, 'x'));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Erro ao enviar dados para a porta: " + pty.SlavePath());
    }
    dev.Desativar();
    auto lines = testing::LogTexts(dir / "dev.log");
    // The failure count is logged at each stalled write, from 1 up to 10, before the exception is
    // logged.
    EXPECT_TRUE(testing::HasInOrder(lines, {"  FailCount:1", "  FailCount:2", "  FailCount:9", "  FailCount:10",
                                            "Exception: Erro ao enviar dados para a porta: " + pty.SlavePath()}));
}

// The printer drains up to 32768 bytes and then pauses 100 ms, so several 20 ms writes fail during
// each pause, but the next accepted write sets the count back before it reaches ten.
TEST(DeviceSerial, ASingleAcceptedWriteRestartsTheFailureCount) {
    PtyPair pty;
    testing::TempDir dir;
    TDevice dev;
    dev.SetArqLOG((dir / "dev.log").string());
    dev.SetPorta(pty.SlavePath());
    dev.Ativar();
    dev.SetTimeOutMilissegundos(20);
    // The printer drains the line in bursts with long pauses: many writes fail in all,
    // but never ten in a row.
    const ByteString data = Pattern(400000);
    auto reader = std::async(std::launch::async, [&] {
        ByteString got;
        while (got.size() < data.size()) {
            std::this_thread::sleep_for(100ms);
            ByteString part = pty.ReadMaster(std::min<std::size_t>(32768, data.size() - got.size()), 2s);
            if (part.empty()) break;
            got += part;
        }
        return got;
    });
    dev.EnviaString(data);
    EXPECT_TRUE(SameBytes(data, reader.get()));
    dev.Desativar();
    auto lines = testing::LogTexts(dir / "dev.log");
    auto falhas = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("  FailCount:", 0) == 0; });
    EXPECT_GT(falhas, 10);
    // No run of failures ever reaches ten.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  FailCount:10"), 0);
}

// The closer waits until sending has started (the first 1000 bytes arrive), then closes the
// master; the blocked send must fail with ESerialError well within 5 s.
TEST(DeviceSerial, PortThatVanishesMidSendIsAnErrorNotAHang) {
    PtyPair pty;
    TDevice dev;
    dev.SetPorta(pty.SlavePath());
    dev.Ativar();
    std::thread closer([&] {
        pty.ReadMaster(1000, 2s);
        pty.CloseMaster();
    });
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_THROW(dev.EnviaString(ByteString(1 << 20, 'y')), platform::ESerialError);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
    closer.join();
    dev.Desativar();
    // After the failure, Desativar still leaves the device inactive.
    EXPECT_FALSE(dev.Ativo());
}

TEST(DeviceSerial, ReadsAnswersInEveryMode) {
    PtyPair pty;
    TDevice dev;
    dev.SetPorta(pty.SlavePath());
    dev.Ativar();
    pty.WriteMaster("\x16");
    // A count of 1 returns as soon as one byte has arrived.
    EXPECT_EQ(dev.LeString(1000, 1), "\x16");
    pty.WriteMaster(ByteString("_EPSON\0rest", 11));
    // A count of 0 with a terminator reads up to the zero byte and drops it, leaving "rest" in the
    // port.
    EXPECT_EQ(dev.LeString(1000, 0, ByteString(1, '\0')), "_EPSON");
    std::this_thread::sleep_for(20ms);
    // The 20 ms pause gives the bytes time to arrive; the four of "rest" are still waiting.
    EXPECT_EQ(dev.BytesParaLer(), 4);
    // With only a time-out given, the call returns the four waiting bytes.
    EXPECT_EQ(dev.LeString(1000), "rest");
    pty.WriteMaster("\x7F");
    EXPECT_EQ(dev.LeByte(1000), 0x7F);
    pty.WriteMaster("junk");
    std::this_thread::sleep_for(20ms);
    // Limpar discards the "junk" that was waiting unread.
    dev.Limpar();
    EXPECT_EQ(dev.BytesParaLer(), 0);
    // Unlike a file port, a serial read that gets nothing within its time-out throws instead of
    // returning empty.
    EXPECT_THROW(dev.LeString(100, 1), platform::ESerialError);
    dev.Desativar();
}

TEST(DeviceSerial, ReadyLineDependsOnTheHandshake) {
    PtyPair pty;
    TDevice dev;
    dev.SetPorta(pty.SlavePath());
    // The port is not open yet, so the answer is false without waiting.
    EXPECT_FALSE(dev.EmLinha(1));  // port not open: false at once
    dev.Ativar();
    // With no handshake the line counts as ready even with a zero time-out.
    EXPECT_TRUE(dev.EmLinha(0));
    dev.SetHandShake(hsRTS_CTS);
    // A pseudo-terminal has no CTS line to read: the serial layer's error passes through.
    EXPECT_THROW(dev.EmLinha(1), platform::ESerialError);
    dev.Desativar();
}

// A missing device is reported by the port name as given, with error code 2.
TEST(DeviceSerial, MissingPortIsReportedByName) {
    TDevice dev;
    dev.SetPorta("/dev/ttyUSB-no-such-port");
    try {
        dev.Ativar();
        FAIL() << "no error";
    } catch (const platform::ESerialError& e) {
        EXPECT_EQ(std::string(e.what()), "Porta /dev/ttyUSB-no-such-port não encontrada");
        EXPECT_EQ(e.Code(), 2);
    }
    EXPECT_FALSE(dev.Ativo());
    // COM99 maps to /dev/ttyS98, which no machine has.
    dev.SetPorta("com99");
    try {
        dev.Ativar();
        FAIL() << "no error";
    } catch (const platform::ESerialError& e) {
        EXPECT_EQ(std::string(e.what()), "Porta COM99 não encontrada");
    }
}

// The list passed in is cleared first, so "stale" is gone; a limit of 0 finds nothing, and a limit
// of 64 may find only paths under /dev/.
TEST(AcharPortasSeriais, ListsOnlyDevicePathsAndNothingBelowOne) {
    TDevice dev;
    std::vector<std::string> portas{"stale"};
    dev.AcharPortasSeriais(portas, 0);
    EXPECT_TRUE(portas.empty());
    dev.AcharPortasSeriais(portas, 64);
    for (const auto& p : portas) EXPECT_EQ(p.rfind("/dev/", 0), 0u) << p;
}

}  // namespace
}  // namespace mesaflux::device
