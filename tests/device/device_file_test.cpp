// Files, parallel ports (a FIFO standing in for one), vendor hooks, positioned text and
// the ports that read nothing.
#include "device/device.h"

#include "platform/platform_error.h"
#include "support/hex_bytes.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mesaflux::device {
namespace {

using testing::ReadFile;
using testing::SameBytes;
using testing::TempDir;
using testing::WriteFile;

const ByteString kBinario("\x1B@\x00\xFF\r\nAçaí\x1D\x56\x00", 15);

// Each spelling of a file port (a mixed-case ".TxT" path, "file:" and "FILE:" prefixes, a name
// with a space and no extension) must come out as dtFile; activation empties an existing file and
// each later send is appended to it.
TEST(DeviceFile, ActivationStartsAnEmptyFileAndSendsAppend) {
    TempDir dir;
    struct Case {
        std::string porta;
        std::string arquivo;
    };
    // The second field is the path on disk, so the prefixed spellings must resolve to the same
    // file as the bare path.
    const Case cases[] = {
        {(dir / "Saida.TxT").string(), (dir / "Saida.TxT").string()},
        {"file:" + (dir / "ticket.bin").string(), (dir / "ticket.bin").string()},
        {"FILE:" + (dir / "sem extensao").string(), (dir / "sem extensao").string()},
    };
    for (const auto& c : cases) {
        // The file is filled beforehand so the check after Ativar proves that activation truncates
        // it rather than only creating it.
        WriteFile(c.arquivo, "old contents");
        TDevice dev;
        dev.SetPorta(c.porta);
        ASSERT_EQ(dev.DeviceType(), dtFile) << c.porta;
        dev.Ativar();
        EXPECT_EQ(ReadFile(c.arquivo), "") << c.porta;
        dev.EnviaString(kBinario);
        dev.EnviaString("second");
        dev.Desativar();
        // SameBytes compares byte for byte, so the embedded zero bytes count; the two sends must
        // follow each other with nothing added between them.
        EXPECT_TRUE(SameBytes(kBinario + "second", ReadFile(c.arquivo))) << c.porta;
    }
}

// With SENDBYTESCOUNT=4 the ten bytes go out as pieces of 4, 4 and 2 with a 1 ms pause between
// them, yet the file must hold them contiguous and in order.
TEST(DeviceFile, PiecesArriveWhole) {
    TempDir dir;
    TDevice dev;
    dev.SetPorta((dir / "p.txt").string());
    dev.SetParamsString("SENDBYTESCOUNT=4 SENDBYTESINTERVAL=1");
    dev.Ativar();
    dev.EnviaString("0123456789");
    // The file is read without Desativar, so every piece must already be on disk when EnviaString
    // returns.
    EXPECT_EQ(ReadFile(dir / "p.txt"), "0123456789");
}

TEST(DeviceFile, FolderThatDoesNotExistFailsActivationWithKindAndMessage) {
    TDevice dev;
    dev.SetPorta("/no/such/folder/ticket.txt");
    try {
        dev.Ativar();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 is a starts-with test: the message must open with the error kind
        // followed by ": ".
        EXPECT_EQ(std::string(e.what()).rfind("EInOutError: ", 0), 0u) << e.what();
    }
    // A failed activation must leave the device inactive.
    EXPECT_FALSE(dev.Ativo());
    // A send without activation reports the file system's own error.
    EXPECT_THROW(dev.EnviaString("x"), platform::EInOutError);
}

// A parallel port reopens its path for every send and truncates it, so after two sends only the
// last one remains; activation also empties the file.
TEST(DeviceParallel, EverySendOpensTheDeviceAnewAndTruncates) {
    TempDir dir;
    const auto lp = dir / "lp0";
    WriteFile(lp, "previous job");
    TDevice dev;
    dev.SetPorta(lp.string());
    dev.SetDeviceType(dtParallel);  // a file path forced to a parallel device
    dev.Ativar();
    EXPECT_EQ(ReadFile(lp), "");
    dev.EnviaString("first");
    dev.EnviaString("second");
    // "first" was overwritten when the second send reopened the path.
    EXPECT_EQ(ReadFile(lp), "second");
    dev.Desativar();
}

// A FIFO stands in for the printer so the exact bytes one send delivers can be read back.
TEST(DeviceParallel, FifoStandInReceivesExactBytes) {
    TempDir dir;
    const std::string fifo = (dir / "lp-fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Read-write keeps the pipe open across the device's open and close.
    int reader = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    // O_NONBLOCK makes the read below return what is in the pipe instead of waiting for more.
    ASSERT_GE(reader, 0);
    TDevice dev;
    dev.SetPorta(fifo);
    dev.SetDeviceType(dtParallel);
    dev.Ativar();
    dev.EnviaString(kBinario);
    dev.Desativar();
    char buf[64];
    // A single read of up to 64 bytes is expected to hold all 15 bytes of kBinario.
    ssize_t n = ::read(reader, buf, sizeof buf);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(SameBytes(kBinario, ByteString(buf, static_cast<std::size_t>(n))));
    ::close(reader);

    // Without a reader the port is not reachable: an error at once, not a hang.
    TDevice semLeitor;
    // The only reader was closed just above, so this FIFO now has no open reader.
    semLeitor.SetPorta(fifo);
    semLeitor.SetDeviceType(dtParallel);
    EXPECT_THROW(semLeitor.Ativar(), std::runtime_error);
}

// An LPT name maps to /dev/lp with the number minus one, so LPT7 becomes /dev/lp6; the log shows
// the port name upper-cased.
TEST(DeviceParallel, LptNamesMapToLinuxDevices) {
    testing::TempDir dir;
    TDevice dev;
    dev.SetArqLOG((dir / "dev.log").string());
    dev.SetPorta("lpt7");
    EXPECT_ANY_THROW(dev.Ativar());  // no /dev/lp6 here
    EXPECT_TRUE(testing::HasInOrder(testing::LogTexts(dir / "dev.log"),
                                    {"Ativar - Porta:LPT7", "GetPrinterFileName: /dev/lp6", "  NomeArq: /dev/lp6"}));
    // Guards against activation having created a regular file at the device path, which would mean
    // the LPT name was treated as a plain file.
    EXPECT_FALSE(std::filesystem::exists("/dev/lp6") && std::filesystem::is_regular_file("/dev/lp6"));
}

// A file port has nothing to read: each read returns empty or zero at once despite its 2000 ms
// time-out, and the 500 ms bound proves that no call waited.
TEST(DeviceOtherPorts, ReadNothingAndAreAlwaysReady) {
    TempDir dir;
    TDevice dev;
    dev.SetPorta((dir / "r.txt").string());
    dev.Ativar();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(dev.LeString(2000, 5), "");
    EXPECT_EQ(dev.LeByte(2000), 0);
    EXPECT_EQ(dev.BytesParaLer(), 0);
    EXPECT_TRUE(dev.EmLinha(5));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
    // Clearing a port that reads nothing must not throw either.
    dev.Limpar();
}

// ImprimePos reaches a row with line feeds and a column with spaces; going back to an earlier
// column needs a carriage return, and going back to an earlier row needs a form feed, after which
// rows count again from 0.
TEST(DevicePagePrinter, ImprimePosMovesWithLineFeedsCarriageReturnAndSpaces) {
    TempDir dir;
    TDevice dev;
    dev.SetPorta((dir / "page.txt").string());
    dev.Ativar();
    dev.ImprimePos(3, 5, "abc");   // LF x3, 5 spaces
    dev.ImprimePos(3, 10, "d");    // 2 spaces (column is 8 after "abc")
    dev.ImprimePos(3, 2, "e");     // CR, 2 spaces
    dev.ImprimePos(1, 0, "f");     // above: form feed, one LF, CR
    dev.ImprimePos(-1, 0, "x");    // ignored
    dev.ImprimePos(1, 0, "");      // ignored
    // Trace: three LF and five spaces, then "abc" (column 8); two spaces to column 10, then "d"
    // (column 11); column 2 is behind, so CR and two spaces; row 1 is above row 3, so FF, one LF
    // and a CR, then "f".
    EXPECT_TRUE(SameBytes("\n\n\n     abc  d\r  e\f\n\rf", ReadFile(dir / "page.txt")));
    dev.Eject();
    dev.ImprimePos(0, 0, "g");  // line 0 after the eject; the column was not reset
    // Eject appends a form feed; the column was 1 after "f", so reaching row 0, column 0 takes
    // just a CR before "g".
    EXPECT_TRUE(SameBytes("\n\n\n     abc  d\r  e\f\n\rf\f\rg", ReadFile(dir / "page.txt")));
}

// Hooks replace every port operation; the read hook receives the count first and the time-out
// second, and fills its answer through the reference argument.
TEST(DeviceHook, DrivesTheVendorLibraryThroughItsHooks) {
    TDevice dev;
    std::vector<std::string> chamadas;
    ByteString enviado;
    std::vector<ByteString> respostas{"AB", "CD\r", "ignored"};
    std::size_t proxima = 0;
    dev.SetHookAtivar([&](const std::string& porta, const std::string& params) { chamadas.push_back("ativar " + porta + " | " + params); });
    dev.SetHookDesativar([&](const std::string& porta) { chamadas.push_back("desativar " + porta); });
    dev.SetHookEnviaString([&](const ByteString& b) { enviado += b; });
    dev.SetHookLeString([&](int n, int t, ByteString& r) {
        chamadas.push_back("le " + std::to_string(n) + " " + std::to_string(t));
        // Once the canned answers run out, the hook answers with an empty piece.
        r = proxima < respostas.size() ? respostas[proxima++] : "";
    });
    dev.SetPorta("USB");
    dev.SetParamsString("BAUD=115200");
    dev.Ativar();
    dev.EnviaString(kBinario);
    // Pieces are appended until the terminator closes one; it is removed.
    EXPECT_EQ(dev.LeString(500, 10, "\r"), "ABCD");
    // Rewinding makes the next read receive "AB" again.
    proxima = 0;
    EXPECT_EQ(dev.LeByte(100), 'A');
    EXPECT_TRUE(dev.EmLinha(1));
    dev.Desativar();
    EXPECT_TRUE(SameBytes(kBinario, enviado));
    // Only the activation, read and deactivation hooks record calls, and EmLinha recorded none, so
    // there are exactly five: two reads for LeString, one for LeByte.
    ASSERT_EQ(chamadas.size(), 5u);
    // Activation passes the full settings string, defaults included, with the baud rate taken from
    // SetParamsString.
    EXPECT_EQ(chamadas[0],
              "ativar USB | BAUD=115200 DATA=8 PARITY=N STOP=1 HANDSHAKE= MAXBANDWIDTH=0 SENDBYTESCOUNT=0 "
              "SENDBYTESINTERVAL=0");
    // Both pieces of the LeString were asked for with the same count of 10 and time-out of 500.
    EXPECT_EQ(chamadas[1], "le 10 500");
    EXPECT_EQ(chamadas[2], "le 10 500");
    EXPECT_EQ(chamadas[3], "le 1 100");
    EXPECT_EQ(chamadas[4], "desativar USB");
}

TEST(DeviceHook, WithoutHooksDataIsDroppedAndReadsGiveNothing) {
    TDevice dev;
    dev.SetPorta("DLL");
    dev.Ativar();
    // With no send hook the bytes are silently dropped.
    EXPECT_NO_THROW(dev.EnviaString("lost"));
    EXPECT_EQ(dev.LeString(10, 1), "");
    EXPECT_EQ(dev.LeByte(10), 0);
    dev.Desativar();

    // A hook that never answers: the read ends at its deadline with what came.
    TDevice lento;
    // Counts how many times the read hook was called before the deadline.
    int vezes = 0;
    lento.SetHookLeString([&](int, int, ByteString&) {
        ++vezes;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    lento.SetPorta("USB");
    lento.Ativar();
    // A 50 ms deadline against 10 ms per empty answer allows about five calls; the test asks for
    // at least three, and the result is empty because nothing ever came.
    EXPECT_EQ(lento.LeString(50, 4), "");
    EXPECT_GE(vezes, 3);
}

}  // namespace
}  // namespace mesaflux::device
