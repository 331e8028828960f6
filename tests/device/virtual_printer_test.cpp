// The virtual printer: answers, recording, files, many connections at once.
#include "device/virtual_printer.h"

#include "platform/platform_error.h"
#include "platform/tcp_client.h"
#include "support/hex_bytes.h"
#include "support/temp_dir.h"
#include "support/virtual_printer_fixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace mesaflux::device {
namespace {

using namespace std::chrono_literals;
using testing::ReadFile;
using testing::TempDir;
using testing::VirtualPrinterFixture;

// Each call opens its own connection, so each query also becomes a separate recorded job;
// RecvExact waits at most 2000 ms for n bytes.
ByteString Ask(VirtualPrinterFixture& vp, const ByteString& query, std::size_t n) {
    platform::TcpClient c;
    c.Connect("127.0.0.1", std::to_string(vp.Port()));
    c.Send(query);
    ByteString r = c.RecvExact(n, 2000);
    c.Close();
    return r;
}

TEST(VirtualPrinter, StatusAnswersFollowTheSensors) {
    VirtualPrinterFixture vp;
    struct Case {
        VirtualPrinter::Sensors sensors;
        std::string eot1, eot2, eot4;
    };
    // The first row, all sensors off, gives the idle answers; each other row sets one sensor and
    // lists the answers to DLE EOT 1, 2 and 4.
    const Case cases[] = {
        {{}, "\x16", "\x12", "\x12"},
        {{.DrawerOpen = true}, "\x12", "\x12", "\x12"},
        {{.OffLine = true}, "\x1E", "\x12", "\x12"},
        {{.CoverOpen = true}, "\x16", "\x16", "\x12"},
        {{.PaperOut = true}, "\x16", "\x32", "\x72"},
        {{.PaperNearEnd = true}, "\x16", "\x12", "\x1E"},
    };
    for (const auto& c : cases) {
        vp->SetSensors(c.sensors);
        // The three queries go out in one write, and the answers come back in query order.
        EXPECT_EQ(Ask(vp, "\x10\x04\x01\x10\x04\x02\x10\x04\x04", 3), c.eot1 + c.eot2 + c.eot4);
    }
}

TEST(VirtualPrinter, InformationAnswersAreFramedAndSettable) {
    VirtualPrinterFixture vp;
    vp->SetInfo('C', "TM-T20");
    vp->SetTypeId(0x00);
    // The text is framed as "_" + text + NUL, so 6 characters give 8 bytes.
    EXPECT_EQ(Ask(vp, "\x1D\x49\x43", 8), ByteString("_TM-T20\0", 8));
    // Without SetInfo the 'B' query has a built-in 10-byte answer in the same frame.
    EXPECT_EQ(Ask(vp, "\x1D\x49\x42", 10), ByteString("_Mesaflux\0", 10));
    // GS I 2 answers with the type id set above, as one raw byte.
    EXPECT_EQ(Ask(vp, "\x1D\x49\x32", 1), ByteString(1, '\0'));
    // A query split over two writes is still recognised.
    platform::TcpClient c;
    c.Connect("127.0.0.1", std::to_string(vp.Port()));
    // Text ahead of the query and a split between 0x1D and "I2" must not stop the match.
    c.Send("ticket\x1D");
    std::this_thread::sleep_for(20ms);
    c.Send("I2");
    EXPECT_EQ(c.RecvExact(1, 2000), ByteString(1, '\0'));
    c.Close();
    // This connection is the fourth job, since each Ask above made one; the job keeps every byte,
    // queries included.
    EXPECT_EQ(vp.WaitJob(4), "ticket\x1DI2");
}

TEST(VirtualPrinter, ScriptedAnswersOverrideTheBuiltInOnes) {
    VirtualPrinterFixture vp;
    // A scripted answer is sent as raw bytes, without the "_" and NUL frame.
    vp->SetAnswer("\x1D\xF8\x31", ByteString("\x00\x90\x00\x00\x00", 5));
    vp->SetAnswer("\x1D\x49\x03", "1.02");  // a family that reads GS I 3 as firmware text
    // Text ahead of the query does not stop the match.
    EXPECT_EQ(Ask(vp, "text\x1D\xF8\x31", 5), ByteString("\x00\x90\x00\x00\x00", 5));
    EXPECT_EQ(Ask(vp, "\x1D\x49\x03", 4), "1.02");
    EXPECT_EQ(Ask(vp, "\x10\x04\x01", 1), "\x16");  // others keep their built-in answer

    // A query split over two writes still matches; an empty answer removes the entry.
    platform::TcpClient c;
    c.Connect("127.0.0.1", std::to_string(vp.Port()));
    c.Send("\x1D\xF8");
    std::this_thread::sleep_for(20ms);
    c.Send("\x31");
    EXPECT_EQ(c.RecvExact(5, 2000), ByteString("\x00\x90\x00\x00\x00", 5));
    c.Close();
    vp->SetAnswer("\x1D\x49\x03", "");
    // Once the entry is removed, GS I 3 gets its built-in one-byte answer again.
    EXPECT_EQ(Ask(vp, "\x1D\x49\x03", 1), "\x31");
}

TEST(VirtualPrinter, RecordsEachConnectionInNumberedFiles) {
    TempDir dir;
    // A file numbered 0007 from an earlier run makes the next connection use 0008, and that file
    // must stay untouched.
    testing::WriteFile(dir / "0007.bin", "earlier run");
    {
        VirtualPrinterFixture vp(dir.path().string());
        platform::TcpClient c;
        c.Connect("127.0.0.1", std::to_string(vp.Port()));
        c.Send(ByteString("\x1B@Mesa 5\n\x1D\x56\x00", 12));
        c.Close();
        ASSERT_EQ(vp.WaitJob().size(), 12u);
    }
    EXPECT_EQ(ReadFile(dir / "0008.bin"), ByteString("\x1B@Mesa 5\n\x1D\x56\x00", 12));
    // The text copy shows control bytes by name in brackets and starts a new line after each [LF]
    // and at the end.
    EXPECT_EQ(ReadFile(dir / "0008.txt"), "[ESC]@Mesa 5[LF]\n[GS]V[NUL]\n");
    EXPECT_EQ(ReadFile(dir / "0007.bin"), "earlier run");
}

TEST(VirtualPrinter, ServesManyConnectionsAtOnceAndStopsWithThemOpen) {
    TempDir dir;
    VirtualPrinterFixture vp(dir.path().string());
    // Forty clients stay connected together, so the printer must serve them all at once, with none
    // closing first.
    constexpr int kClientes = 40;
    std::vector<std::unique_ptr<platform::TcpClient>> abertos;
    for (int i = 0; i < kClientes; ++i) {
        abertos.push_back(std::make_unique<platform::TcpClient>());
        abertos.back()->Connect("127.0.0.1", std::to_string(vp.Port()));
        abertos.back()->Send("job " + std::to_string(i));
    }
    // Every connection is answered while all of them are open.
    for (auto& c : abertos) {
        c->Send("\x10\x04\x01");
        EXPECT_EQ(c->RecvExact(1, 2000), "\x16");
    }
    // Each of the 40 connections is counted while still open.
    EXPECT_EQ(vp->ConnectionCount(), static_cast<std::size_t>(kClientes));
    // Stop ends the connections still open; each of them still counts as a job.
    vp->Stop();
    EXPECT_EQ(vp->JobCount(), static_cast<std::size_t>(kClientes));
    auto jobs = vp->Jobs();
    // Jobs are kept in connection order, each with its text followed by the status query.
    for (int i = 0; i < kClientes; ++i) EXPECT_EQ(jobs[static_cast<std::size_t>(i)], "job " + std::to_string(i) + "\x10\x04\x01");
    // In an empty folder numbering starts at 0001, so the 40th connection writes 0040.
    EXPECT_TRUE(std::filesystem::exists(dir / "0040.txt"));
}

TEST(VirtualPrinter, SilentPrinterAnswersNothing) {
    VirtualPrinterFixture vp;
    vp->SetSilent(true);
    platform::TcpClient c;
    c.Connect("127.0.0.1", std::to_string(vp.Port()));
    c.Send("\x10\x04\x01\x1D\x49\x41");
    // Neither the status query nor the information query gets an answer within 200 ms.
    EXPECT_THROW(c.RecvPacket(200), platform::ESocketError);
}

TEST(VirtualPrinter, AddressInUseIsAnError) {
    VirtualPrinterFixture vp;
    VirtualPrinter::Options o;
    o.Port = vp.Port();
    // A second printer on the port of the running fixture: Start must throw.
    VirtualPrinter segundo(o);
    EXPECT_THROW(segundo.Start(), std::runtime_error);
}

}  // namespace
}  // namespace mesaflux::device
