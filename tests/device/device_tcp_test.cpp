// TCP printers: the device against the virtual printer on loopback.
#include "device/device.h"

#include "platform/platform_error.h"
#include "support/hex_bytes.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "support/virtual_printer_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mesaflux::device {
namespace {

using namespace std::chrono_literals;
using testing::SameBytes;
using testing::VirtualPrinterFixture;

// The same 256-byte pattern as in the spooler tests: every value once, NUL included.
ByteString AllBytes() {
    ByteString b;
    for (int i = 0; i < 256; ++i) b += static_cast<char>(i);
    return b;
}

TEST(DeviceTcp, DeliversExactBytesAndClosesOnDeactivation) {
    VirtualPrinterFixture vp;
    TDevice dev;
    dev.SetPorta(vp.PortaTCP());
    EXPECT_TRUE(dev.IsTCPPort());
    dev.Ativar();
    ASSERT_TRUE(dev.Ativo());
    const ByteString big(200000, '\x55');
    dev.EnviaString(AllBytes());
    // An empty send must add no bytes and must not fail.
    dev.EnviaString("");
    dev.EnviaString(big);
    dev.EnviaByte(0x0A);
    dev.Desativar();
    EXPECT_FALSE(dev.Ativo());
    // All sends on one connection arrive as one job, in order, with the single EnviaByte as the
    // trailing "\n".
    EXPECT_TRUE(SameBytes(AllBytes() + big + "\n", vp.WaitJob()));
}

TEST(DeviceTcp, PortNumberDefaultsTo9100AndIsCutToFiveCharacters) {
    VirtualPrinterFixture vp;
    testing::TempDir dir;
    TDevice dev;
    dev.SetArqLOG((dir / "dev.log").string());
    // Extra characters after the five of the port number are ignored.
    dev.SetPorta("tcp:127.0.0.1:" + std::to_string(vp.Port()) + "999");
    if (std::to_string(vp.Port()).size() == 5) {
        dev.Ativar();
        dev.EnviaString("ok");
        dev.Desativar();
        EXPECT_EQ(vp.WaitJob(), "ok");
    }
    // No port number at all: the connection goes to 9100.
    dev.SetPorta("TCP:127.0.0.1");
    try {
        dev.Ativar();
        dev.Desativar();
    } catch (const platform::ESocketError&) {
        // Nothing listens on 9100 here; the log shows where it went.
    }
    // Only the logged Connect line is checked, since the connect itself may fail.
    EXPECT_TRUE(testing::HasInOrder(testing::LogTexts(dir / "dev.log"), {"  Socket.Connect(127.0.0.1, 9100)"}));
}

TEST(DeviceTcp, PacesPiecesWithCountAndInterval) {
    VirtualPrinterFixture vp;
    testing::TempDir dir;
    TDevice dev;
    dev.SetArqLOG((dir / "dev.log").string());
    dev.SetPorta(vp.PortaTCP());
    // Parameters come as space-separated KEY=value pairs.
    dev.SetParamsString("SENDBYTESCOUNT=3 SENDBYTESINTERVAL=50");
    dev.Ativar();
    auto t0 = std::chrono::steady_clock::now();
    // 7 bytes with a count of 3 go out as 3, 3 and 1 bytes, each followed by a 50 ms pause, hence
    // at least 150 ms.
    dev.EnviaString("ABCDEFG");
    auto took = std::chrono::steady_clock::now() - t0;
    dev.Desativar();
    EXPECT_EQ(vp.WaitJob(), "ABCDEFG");
    EXPECT_GE(took, 150ms);  // a pause after each of the three pieces
    EXPECT_TRUE(testing::HasInOrder(testing::LogTexts(dir / "dev.log"),
                                    {"EnviaString(ABCDEFG)", "EnviaStringTCP(ABCDEFG)", "  BytesToSend:3", "  Sleep(50)",
                                     "  BytesToSend:3", "  Sleep(50)", "  BytesToSend:1", "  Sleep(50)", "Desativar"}));
}

TEST(DeviceTcp, MaxBandwidthSlowsTheTransfer) {
    VirtualPrinterFixture vp;
    TDevice dev;
    dev.SetPorta(vp.PortaTCP());
    // The value is read back unchanged through MaxBandwidth.
    dev.SetParamsString("MAXBANDWIDTH=2000");
    EXPECT_EQ(dev.MaxBandwidth(), 2000);
    dev.Ativar();
    auto t0 = std::chrono::steady_clock::now();
    dev.EnviaString(ByteString(1000, 'x'));
    auto took = std::chrono::steady_clock::now() - t0;
    dev.Desativar();
    EXPECT_EQ(vp.WaitJob().size(), 1000u);
    // 1000 bytes under a limit of 2000 must take at least 400 ms.
    EXPECT_GE(took, 400ms);
}

TEST(DeviceTcp, ReadsStatusAndInformationAnswers) {
    VirtualPrinterFixture vp;
    // Sets the text of the 'B' information query, read back below.
    vp->SetInfo('B', "EPSON");
    TDevice dev;
    dev.SetPorta(vp.PortaTCP());
    dev.Ativar();

    dev.EnviaString("\x10\x04\x01");
    // With a count of 1 the read returns exactly one byte, here the idle answer to DLE EOT 1.
    EXPECT_EQ(dev.LeString(500, 1), "\x16");  // exact count
    dev.EnviaString("\x1D\x49\x42");
    // Count 0 with a terminator reads up to the NUL; the terminator is not part of the result.
    EXPECT_EQ(dev.LeString(500, 0, ByteString(1, '\0')), "_EPSON");  // up to the terminator
    dev.EnviaString("\x1D\x49\x32");
    // With neither count nor terminator, the read returns whatever one receive brings.
    EXPECT_EQ(dev.LeString(500), "\x02");  // one packet
    dev.EnviaString("\x10\x04\x02");
    EXPECT_EQ(dev.LeByte(500), 0x12);

    // Two answers waiting: BytesParaLer counts them, Limpar drops them.
    dev.EnviaString("\x10\x04\x04\x10\x04\x04");
    // Polls for up to 100 × 5 ms = 500 ms until both one-byte answers are waiting.
    for (int i = 0; i < 100 && dev.BytesParaLer() < 2; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(dev.BytesParaLer(), 2);
    dev.Limpar();
    EXPECT_EQ(dev.BytesParaLer(), 0);
    EXPECT_TRUE(dev.EmLinha(1));
    dev.Desativar();
}

TEST(DeviceTcp, TerminatorSplitAcrossPacketsIsFound) {
    // A raw listener that sends the answer in two pieces, cutting the terminator in half.
    int srv = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(srv, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(srv, reinterpret_cast<sockaddr*>(&a), &len);
    ::listen(srv, 1);
    // The peer keeps the connection until both reads are done, however slow the machine.
    std::promise<void> readsDone;
    // Sends "abc\r" and "\nrest" 50 ms apart, so the "\r\n" terminator is split between two
    // receives.
    std::thread peer([srv, done = readsDone.get_future()] {
        int c = ::accept(srv, nullptr, nullptr);
        ::send(c, "abc\r", 4, 0);
        std::this_thread::sleep_for(50ms);
        ::send(c, "\nrest", 5, 0);
        // Waits at most 10 s for the reads to finish before closing.
        done.wait_for(10s);
        ::close(c);
    });
    TDevice dev;
    dev.SetPorta("TCP:127.0.0.1:" + std::to_string(ntohs(a.sin_port)));
    dev.Ativar();
    // The terminator is found across the two pieces and dropped from the result.
    EXPECT_EQ(dev.LeString(1000, 0, "\r\n"), "abc");
    // Bytes after the terminator stay buffered for the next read, which gets exactly the 4 of
    // "rest".
    EXPECT_EQ(dev.LeString(1000, 4), "rest");
    // Only now may the peer close, so neither read can see a hang-up.
    readsDone.set_value();
    dev.Desativar();
    peer.join();
    ::close(srv);
}

TEST(DeviceTcp, SilentPrinterTimesOutAndZeroMeansTheTimeOutNumberInMs) {
    VirtualPrinterFixture vp;
    // The printer records its input but sends no answers.
    vp->SetSilent(true);
    TDevice dev;
    dev.SetPorta(vp.PortaTCP());
    dev.Ativar();
    dev.EnviaString("\x10\x04\x01");
    auto t0 = std::chrono::steady_clock::now();
    // With a 300 ms time-out the throw must come no sooner than about 300 ms (10 ms slack) and
    // well before 3 s.
    EXPECT_THROW(dev.LeString(300, 1), platform::ESocketError);
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 3s);
    // 0 = the TimeOut number (3) taken as milliseconds.
    t0 = std::chrono::steady_clock::now();
    // With the default TimeOut of 3, a time-out of 0 means 3 ms, so the throw comes in well under
    // a second.
    EXPECT_THROW(dev.LeByte(0), platform::ESocketError);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
    dev.Desativar();
}

TEST(DeviceTcp, RefusedAndUnreachableFailWithinTheTimeOut) {
    // A port that was just free: nothing listens there.
    std::uint16_t closedPort;
    {
        // The fixture is destroyed at the end of this block, so its port is free again and a
        // connect is refused.
        VirtualPrinterFixture vp;
        closedPort = vp.Port();
    }
    TDevice dev;
    dev.SetPorta("TCP:127.0.0.1:" + std::to_string(closedPort));
    EXPECT_THROW(dev.Ativar(), platform::ESocketError);
    EXPECT_FALSE(dev.Ativo());

    // A TEST-NET address never answers: the connection time-out ends the wait.
    dev.SetPorta("TCP:192.0.2.1:9100");
    // A TimeOut of 1 must end the attempt inside the 3 s bound below.
    dev.SetTimeOut(1);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_THROW(dev.Ativar(), platform::ESocketError);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
    EXPECT_FALSE(dev.Ativo());

    // Names in the .invalid domain never resolve, so name lookup fails before any connect.
    dev.SetPorta("TCP:no-such-host.invalid:9100");
    EXPECT_THROW(dev.Ativar(), platform::ESocketError);
}

TEST(DeviceTcp, PeerThatHangsUpMakesReadsFail) {
    VirtualPrinterFixture vp;
    TDevice dev;
    dev.SetPorta(vp.PortaTCP());
    dev.Ativar();
    // Stopping the fixture drops its side of the connection; the next read throws a socket error.
    vp->Stop();
    EXPECT_THROW(dev.LeString(1000, 1), platform::ESocketError);
    dev.Desativar();
}

}  // namespace
}  // namespace mesaflux::device
