// `mesaflux print --model <family>`: the whole byte stream of one ticket that uses every
// tag group (alignment, effects, barcode, QR code, drawer, logo, unsupported symbology,
// cut), with the job settings of the command, for each printer family.
#include "support/hex_bytes.h"
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

using mesaflux::ByteString;
using mesaflux::testing::ReadFile;
using mesaflux::testing::RunProgram;
using mesaflux::testing::SameBytes;
using mesaflux::testing::TempDir;

namespace {

// Spaces are removed, then each pair of hex digits becomes one byte. A trailing odd digit is
// ignored, and a pair that is not hex makes std::stoi throw.
ByteString Unhex(const std::string& hex) {
    ByteString r;
    std::string d;
    for (char c : hex)
        if (c != ' ') d += c;
    for (std::size_t i = 0; i + 1 < d.size(); i += 2) r += static_cast<char>(std::stoi(d.substr(i, 2), nullptr, 16));
    return r;
}

// Repeats the hex text n times, for runs of identical bytes.
std::string Vezes(const std::string& hex, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += hex;
    return r;
}

// Each run writes one ticket for one model and compares the whole file with that model's expected
// bytes. Every run's output must therefore stand alone.
TEST(PrintFamilies, EachModelWritesItsOwnBytes) {
    const std::string ticket =
        "</ce><n>N</n><c>C</c><i>I</i>\n<ean13>7891234567895</ean13><qrcode>AB</qrcode></abre_gaveta>"
        "</logo><msi>12</msi></corte_total>";
    // Pieces shared by several families.
    const std::string ean = "1d7702 1d6832 1d4800 1d6b430c 373839313233343536373839";
    const std::string msi = "1d7702 1d6832 1d4800 1d6b5202 3132";
    const std::string epsonFontes = "1b6101 1b2108 4e 1b2100 1b2101 43 1b2100 1b34 49 1b35 0a";
    const std::string epsonQr = "1d286b0400314132 00 1d286b0300314304 1d286b0300314530 1d286b0500315030 4142 1d286b0300315130";
    const std::string bematech = "1df92000 1b32 1b7402 1b6101 1b45 4e 1b46 1b0f 43 1b48 1b34 49 1b35 0a " + ean;
    // Pairs a --model value with the full hex stream expected for the ticket.
    struct Caso {
        const char* modelo;
        std::string bytes;
    } casos[] = {
        {"ppEscPosEpson", "1b32 1b7402 " + epsonFontes + ean + epsonQr + "1b700032c8 1d284c0600304520200101" + msi + "1d5600 0a"},
        {"ppEscBematech", bematech + "1d6b51 00 08 0001 0200 4142 1b76c8 1c700100" + msi + "1b77 0a"},
        {"ppEscVox", bematech + "1d6f00040002 1d6b0b 4c 412c 4142 00 1b766ec8 1c700100" + msi + "1b77 0a"},
        {"ppEscDaruma",  // not configured on a file port: the configuration command with option "1" leads
         "1bc6" + Vezes("58", 30) + "31" + Vezes("58", 9) + "1b32 1b6a01 1b45 4e 1b46 1b0f 43 12 1b3401 49 1b3400 0a"
             "1b62 01 02 32 00 373839313233343536373839 00 1b81 0400 04 00 4142 1b70 16081609"
             "1b62 0a 02 32 00 3132 00 1b6d 0a"},
        {"ppEscEpsonP2", "1b32 1b47 4e 1b48 0f 43 12 1b34 49 1b35 0a 373839313233343536373839 3132 0a"},
        {"ppEscDiebold", "1b32 1b7402 " + epsonFontes + ean +
                             "1b286b0300314231 1b286b0300314304 1b286b0300314530 1b286b0500315030 4142 1b286b0300315130"
                             "1b700032c8 1d303900" + msi + "1d5600 0a"},
        {"ppEscPosStar", "1b32 1b7402 " + epsonFontes + ean + epsonQr + "1b700032c8 1d284c0600304520200101" + msi + "1b6402 0a"},
    };
    TempDir dir;
    const std::string saida = (dir / "t.bin").string();
    // All models write to the same path, so each comparison depends on the file holding only the
    // latest job.
    for (const Caso& c : casos) {
        const auto r = RunProgram({MESAFLUX_BINARY, "print", "--port", "FILE:" + saida, "--model", c.modelo}, ticket);
        ASSERT_EQ(r.ExitCode, 0) << c.modelo << ": " << r.Err;
        EXPECT_TRUE(SameBytes(Unhex(c.bytes), ReadFile(saida))) << c.modelo;
    }

    // Custom printers keep logos only in the legacy form: the job's key codes are refused.
    auto r = RunProgram({MESAFLUX_BINARY, "print", "--port", "FILE:" + saida, "--model", "ppCustomPos"}, ticket);
    EXPECT_NE(r.ExitCode, 0);
    EXPECT_NE(r.Err.find("Custom apenas aceitas KeyCode1=1, KeyCode2=0"), std::string::npos) << r.Err;
    std::string semLogo = ticket;
    semLogo.erase(semLogo.find("</logo>"), 7);
    r = RunProgram({MESAFLUX_BINARY, "print", "--port", "FILE:" + saida, "--model", "ppCustomPos"}, semLogo);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // The expected stream reuses the shared barcode pieces and differs from the other families in
    // the QR and cut bytes.
    EXPECT_TRUE(SameBytes(Unhex("1b32 1b7402 1b6101 1b2108 4e 1b2100 1b2101 43 1b2100 1b2140 49 1b2100 0a" + ean +
                                "1d286b0300314100 1d286b0300314204 1d286b0300314500 1d286b0500315031 4142"
                                "1d286b0300315131 1b700032c8" + msi + "1b69 0a"),
                          ReadFile(saida)));
}

}  // namespace
