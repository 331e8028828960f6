// `mesaflux print` and `status` on a "USB:EPSON" port: the program loads the vendor
// library from its own folder, so it runs here from a copy beside the stand-in.
#include "posprinter/hooks/vendor_hook_fixture.h"
#include "support/hex_bytes.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using mesaflux::ByteString;
using mesaflux::testing::ReadFile;
using mesaflux::testing::RunProgram;
using mesaflux::testing::SameBytes;

namespace {

using UsbPortCommand = mesaflux::testing::VendorHookTest;

TEST_F(UsbPortCommand, PrintsAndReadsStatusThroughTheLibraryBesideTheProgram) {
    // The binary is copied into the fixture's folder, where Instalar later puts the vendor
    // library, so that folder is the program's own.
    const std::string programa = (dir / "mesaflux").string();
    std::filesystem::copy_file(MESAFLUX_BINARY, programa);
    const std::string ticket = "<ce><n>MESA 5</n></ce>\n<code128>123</code128></corte_total>";

    // Without the library the port cannot be used.
    auto r = RunProgram({programa, "print", "--port", "USB"}, ticket);
    // Nothing is installed yet, so a bare "USB" port finds no brand to bind and the run fails with
    // this message.
    EXPECT_NE(r.ExitCode, 0);
    EXPECT_NE(r.Err.find("Nenhuma biblioteca de modo USB encontrada"), std::string::npos) << r.Err;

    Instalar("InterfaceEpsonNF.dll");
    // The FILE run with the Epson model gives the reference bytes. The USB run below passes no
    // --model, so the two only match if binding USB:EPSON picks that same command set.
    r = RunProgram({programa, "print", "--port", "FILE:" + (dir / "t.bin").string(), "--model", "ppEscPosEpson"}, ticket);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // Throws away whatever was logged so far, so the next Chamadas() holds only the USB run's
    // calls.
    Chamadas();
    r = RunProgram({programa, "print", "--port", "USB:EPSON"}, ticket);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    ByteString enviado;
    const auto chamadas = Chamadas();
    ASSERT_FALSE(chamadas.empty());
    EXPECT_EQ(chamadas.front(), "IniciaPorta(USB)");
    EXPECT_EQ(chamadas.back(), "FechaPorta()");
    for (const std::string& l : chamadas) {
        if (l.rfind("ComandoTX(", 0) != 0) continue;
        // Each ComandoTX line carries hex pairs after its 10-character prefix, then ")". For
        // example, "ComandoTX(78)" has size 13: i=10 reads "78", and i=12 stops because 14 is not
        // below 13.
        for (std::size_t i = 10; i + 2 < l.size(); i += 2)
            enviado += static_cast<char>(std::stoi(l.substr(i, 2), nullptr, 16));
    }
    EXPECT_TRUE(SameBytes(ReadFile(dir / "t.bin"), enviado));

    // Status 9 with drawer 0 reports both the open drawer and the open cover, each followed by ",
    // ".
    Resultado("EPSONNF_STATUS", "9");
    Resultado("EPSONNF_GAVETA", "0");
    r = RunProgram({programa, "status", "--port", "USB:EPSON"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "stGavetaAberta, stTampaAberta, \n");

    // Only substrings are checked, each with its CRLF ending, so other lines and their order may
    // vary.
    r = RunProgram({programa, "info", "--port", "USB:EPSON"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("Fabricante=EPSON\r\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("Modelo=M-T20\r\n"), std::string::npos) << r.Out;
}

}  // namespace
