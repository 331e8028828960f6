// The print, status, info and tags commands of the `mesaflux` program, run as a user would.
#include "support/hex_bytes.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/virtual_printer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using mesaflux::ByteString;
using mesaflux::testing::ReadFile;
using mesaflux::testing::RunProgram;
using mesaflux::testing::SameBytes;
using mesaflux::testing::TempDir;
using mesaflux::testing::VirtualPrinterFixture;
using mesaflux::testing::WriteFile;

// The ticket comes from stdin and uses the default model. Explicit lengths keep the embedded zero
// bytes in the expected stream. The 18 spaces on each side of the six-character text make a
// 42-column line.
TEST(PrintCommand, PrintsTheTicketAsAServerJob) {
    TempDir dir;
    const std::string saida = (dir / "t.bin").string();
    auto r = RunProgram({MESAFLUX_BINARY, "print", "--port", "FILE:" + saida}, "<ce><n>MESA 5</n></ce>\n</corte>");
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const ByteString esperado = ByteString("\x1b\x32\x1b\x74\x02", 5) + std::string(18, ' ') + "\x1b\x21\x08" +
                                "MESA 5" + ByteString("\x1b\x21\x00", 3) + std::string(18, ' ') + "\n" +
                                ByteString("\x1d\x56\x00\n", 4);
    EXPECT_TRUE(SameBytes(esperado, ReadFile(saida)));

    // From a file, another model, with a trace log; UTF-8 text in code page 850.
    WriteFile(dir / "ticket.txt", "ação\r\n");
    // A file argument replaces stdin. The log shows bytes above 127 in decimal brackets, matching
    // the two converted bytes.
    r = RunProgram({MESAFLUX_BINARY, "print", "--port", "FILE:" + saida, "--model", "pptexto", "--log",
                    (dir / "pos.log").string(), (dir / "ticket.txt").string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(SameBytes("a\x87\xc6o\r\n", ReadFile(saida)));
    EXPECT_NE(ReadFile(dir / "pos.log").find("EnviarStringDevice( a[135][198]o[CR][LF])"), std::string::npos);
}

// Each case must exit non-zero and print the error text on stderr. The match is a substring, so
// the info case checks only the start of its message.
TEST(PrintCommand, FailsWithTheErrorText) {
    TempDir dir;
    struct Case { std::vector<std::string> args; std::string input; std::string erro; } cases[] = {
        {{"print", "--port", "FILE:" + (dir / "t.bin").string()}, "<bmp>/nao/existe.bmp</bmp>",
         "Arquivo: /nao/existe.bmp não encontrado"},
        {{"print", "--port", ""}, "x", "Porta não definida"},
        {{"print", "--port", "USB"}, "x", "Nenhuma biblioteca de modo USB encontrada"},
        {{"print", "--port", "x.txt", "--model", "ppNada"}, "x", "unknown printer model: ppNada"},
        {{"info", "--port", "FILE:" + (dir / "t.bin").string()}, "", "Leitura de Informações só disponivel"},
    };
    for (auto& c : cases) {
        // The binary path is prepended because the case arguments leave it out.
        c.args.insert(c.args.begin(), MESAFLUX_BINARY);
        const auto r = RunProgram(c.args, c.input);
        EXPECT_NE(r.ExitCode, 0) << c.erro;
        EXPECT_NE(r.Err.find(c.erro), std::string::npos) << r.Err;
    }
}

// The fixture's virtual printer answers over TCP. Status prints a text line, and each active flag
// is printed by name followed by ", ".
TEST(PrintCommand, StatusAndInfoAskTheVirtualPrinter) {
    VirtualPrinterFixture vp;
    auto r = RunProgram({MESAFLUX_BINARY, "status", "--port", vp.PortaTCP()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "Nennhum Erro encontrado\n");

    vp->SetSensors({.PaperOut = true});
    r = RunProgram({MESAFLUX_BINARY, "status", "--port", vp.PortaTCP()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("stSemPapel, "), std::string::npos) << r.Out;

    // A spooler or file port is never queried.
    r = RunProgram({MESAFLUX_BINARY, "status", "--port", "FILE:/tmp/nunca.bin"});
    EXPECT_EQ(r.Out, "stNaoSerial, \n");

    // info prints key=value pairs, each ending in CRLF.
    vp->SetInfo('B', "EPSON");
    vp->SetTypeId(0x02);
    r = RunProgram({MESAFLUX_BINARY, "info", "--port", vp.PortaTCP()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("Fabricante=EPSON\r\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("Guilhotina=1\r\n"), std::string::npos) << r.Out;
}

// The tags command prints the same 77-line table as ImprimirTags, ending each line with LF only.
TEST(PrintCommand, TagsListsTheWholeTable) {
    const auto r = RunProgram({MESAFLUX_BINARY, "tags"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 77);
    EXPECT_EQ(r.Out.rfind("<e> - Liga Expandido\n", 0), 0u);
    EXPECT_NE(r.Out.find("\n<ce> - Bloco - Texto Centralizado\n"), std::string::npos);
}
