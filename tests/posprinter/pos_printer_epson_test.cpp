// The printer component with the Epson command set against real ports: the virtual
// printer over TCP, a pseudo-terminal as serial port, and files.
#include "posprinter/job_settings.h"
#include "posprinter/pos_printer.h"
#include "posprinter/tag_processor.h"

#include "support/hex_bytes.h"
#include "support/pty_pair.h"
#include "support/temp_dir.h"
#include "support/virtual_printer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using mesaflux::ByteString;
using mesaflux::testing::PtyPair;
using mesaflux::testing::ReadFile;
using mesaflux::testing::SameBytes;
using mesaflux::testing::TempDir;
using mesaflux::testing::VirtualPrinterFixture;
using namespace mesaflux::posprinter;
using namespace std::chrono_literals;

namespace {

// The five bytes are what the Epson set puts in front of the first send;
// ReferenceTicketBecomesOneEpsonJob relies on this length when it splits the file at offset 5.
const ByteString kInicializa = "\x1b\x32\x1b\x74\x02";  // ESC 2, ESC t 2

// The server's job set-up on `porta`, trace lines collected in memory.
struct Epson {
    // Applies the server's job settings for ppEscPosEpson on the given port, and records every
    // trace line in `log`.
    explicit Epson(const std::string& porta) {
        AplicarConfiguracaoDeTrabalho(pp, ppEscPosEpson, porta, "");
        // The lambda captures `this`, so an Epson must stay where it was built; copying or moving
        // it would leave the callback pointing at the old object.
        pp.SetOnGravarLog([this](const std::string& linha, bool&) { log.push_back(linha); });
    }
    // Matches whole lines only, so each expectation must spell out the trace text exactly,
    // including any leading spaces.
    bool Registrou(const std::string& linha) const {
        for (const auto& l : log)
            if (l == linha) return true;
        return false;
    }
    TPosPrinter pp;
    std::vector<std::string> log;
};

}  // namespace

TEST(PosPrinterEpson, InitialisationGoesInFrontOfTheFirstSendOfEachConnection) {
    VirtualPrinterFixture vp;
    {
        // Port kept open: copies after the first carry no initialisation.
        Epson e(vp.PortaTCP());
        e.pp.Ativar();
        // Three copies of "x\n" go out in one open connection, and only the first carries
        // kInicializa.
        e.pp.Imprimir("x\n", false, true, true, 3);
        e.pp.Imprimir("y\n");
        e.pp.Desativar();
        EXPECT_TRUE(SameBytes(kInicializa + "x\nx\nx\ny\n", vp.WaitJob(1)));
        // Control bytes are written in brackets in the trace, so the 0x02 argument of ESC t shows
        // up as [STX].
        EXPECT_TRUE(e.Registrou("EnviarStringDevice - Inicializando: [ESC]2[ESC]t[STX]"));
    }
    {
        // ControlePorta on a TCP printer: every send is its own connection and job.
        Epson e(vp.PortaTCP());
        e.pp.SetControlePorta(true);
        e.pp.Imprimir("<n>x</n>\n", false, true, true, 2);
        // The component reports itself active while the device is closed between sends. On TCP the
        // initialised flag is cleared when each connection ends, so every job starts with
        // kInicializa again.
        EXPECT_TRUE(e.pp.Ativo());
        EXPECT_FALSE(e.pp.Device().Ativo());
        EXPECT_FALSE(e.pp.Inicializada());
        // The explicit length 8 keeps the 0x00 of ESC ! 0 inside the string; without it the
        // literal would stop at that byte.
        const ByteString copia = kInicializa + ByteString("\x1b\x21\x08x\x1b\x21\x00\n", 8);
        EXPECT_TRUE(SameBytes(copia, vp.WaitJob(2)));
        EXPECT_TRUE(SameBytes(copia, vp.WaitJob(3)));
        EXPECT_TRUE(e.Registrou("TraduzirTag(<n>) -> [ESC]![BS]"));
        EXPECT_TRUE(e.Registrou("Desativando a porta: " + vp.PortaTCP()));
    }
    {
        // Text that already holds the initialisation bytes is sent without a second copy.
        Epson e(vp.PortaTCP());
        e.pp.Ativar();
        // The initialisation bytes sit in the middle of the text, yet no prefix is added in front
        // of it.
        e.pp.Imprimir("a" + kInicializa + "b");
        e.pp.Desativar();
        EXPECT_TRUE(SameBytes("a" + kInicializa + "b", vp.WaitJob(4)));
    }
}

TEST(PosPrinterEpson, SerialPrinterKeepsItsInitialisationAcrossConnections) {
    PtyPair pty;
    Epson e(pty.SlavePath());
    e.pp.SetControlePorta(true);
    e.pp.Imprimir("x");
    EXPECT_FALSE(e.pp.Device().Ativo());
    // Unlike TCP, a serial port keeps Inicializada after the device closes, so "y" below goes out
    // without a prefix.
    EXPECT_TRUE(e.pp.Inicializada());
    EXPECT_TRUE(SameBytes(kInicializa + "x", pty.ReadAvailable(300ms)));
    e.pp.Imprimir("y");
    EXPECT_TRUE(SameBytes("y", pty.ReadAvailable(300ms)));
}

TEST(PosPrinterEpson, ReadsStatusThroughTheComponent) {
    VirtualPrinterFixture vp;
    struct Case {
        mesaflux::device::VirtualPrinter::Sensors sensores;
        bool invertido;
        // SinalInvertido flips the drawer reading: a closed drawer with the inverted signal
        // reports stGavetaAberta, and an open one reports nothing.
        TPosPrinterStatus esperado;
    } cases[] = {
        {{}, false, {}},
        {{}, true, {stGavetaAberta}},
        {{.DrawerOpen = true}, false, {stGavetaAberta}},
        {{.DrawerOpen = true}, true, {}},
        {{.PaperOut = true}, false, {stSemPapel}},
        {{.PaperNearEnd = true}, false, {stPoucoPapel}},
    };
    for (const auto& c : cases) {
        vp->SetSensors(c.sensores);
        Epson e(vp.PortaTCP());
        e.pp.ConfigGaveta().SetSinalInvertido(c.invertido);
        const TPosPrinterStatus st = e.pp.LerStatusImpressora(1);
        // Only three flags are compared, plus the absence of a read error, so other status bits
        // the reply might set do not fail a case.
        EXPECT_TRUE(st.Contains(stSemPapel) == c.esperado.Contains(stSemPapel) &&
                    st.Contains(stGavetaAberta) == c.esperado.Contains(stGavetaAberta) &&
                    st.Contains(stPoucoPapel) == c.esperado.Contains(stPoucoPapel) && !st.Contains(stErroLeitura))
            << StatusParaTexto(st) << " expected " << StatusParaTexto(c.esperado);
        // LerStatusImpressora opens the port itself and leaves it inactive again, as it was before
        // the call.
        EXPECT_FALSE(e.pp.Ativo());  // restored
        EXPECT_TRUE(e.Registrou("LerStatusImpressora( 1 )"));
        // The decoded status is traced on a line indented by three spaces, and only when at least
        // one flag is set.
        if (!st.Empty()) {
            EXPECT_TRUE(e.Registrou("   " + StatusParaTexto(st)));
        }
    }
    vp->SetSensors({.CoverOpen = true});
    Epson e(vp.PortaTCP());
    EXPECT_TRUE(e.pp.LerStatusImpressora(1).Contains(stTampaAberta));
}

TEST(PosPrinterEpson, StatusAttemptsOnASilentPrinter) {
    VirtualPrinterFixture vp;
    vp->SetSilent(true);
    // Zero or negative attempts still make one query; 3 attempts make three queries on the same
    // connection.
    struct Case { int tentativas; std::size_t consultas; } cases[] = {{0, 1}, {-5, 1}, {3, 3}};
    std::size_t conexao = 0;
    for (const auto& c : cases) {
        Epson e(vp.PortaTCP());
        const TPosPrinterStatus st = e.pp.LerStatusImpressora(c.tentativas);
        EXPECT_TRUE(st.Contains(stErroLeitura)) << StatusParaTexto(st);
        // Each case opens one new connection, so its bytes are the next job number on the fixture.
        ++conexao;
        // Each attempt stops at its first unanswered query.
        ByteString esperado;
        // DLE EOT 1 is sent once per attempt; a silent printer gets no second query within the
        // same attempt.
        for (std::size_t i = 0; i < c.consultas; ++i) esperado += "\x10\x04\x01";
        EXPECT_TRUE(SameBytes(esperado, vp.WaitJob(conexao))) << c.tentativas;
    }
}

TEST(PosPrinterEpson, VerificarImpressoraRefusesABlockedPrinter) {
    VirtualPrinterFixture vp;
    struct Case { mesaflux::device::VirtualPrinter::Sensors s; const char* estado; } cases[] = {
        {{.CoverOpen = true}, "com Tampa Aberta"},
        {{.PaperOut = true}, "Sem Papel"},
    };
    for (const auto& c : cases) {
        vp->SetSensors(c.s);
        // Clear resets the job list so that Jobs()[0] below is this case's connection.
        vp->Clear();
        Epson e(vp.PortaTCP());
        e.pp.SetVerificarImpressora(true);
        e.pp.Ativar();
        e.pp.Buffer().Add("linha");
        try {
            // With VerificarImpressora on, the status check runs before sending. A blocked printer
            // throws "Impressora " plus the state text, and FmsgErro keeps the text without that
            // prefix. The buffered line is dropped while the port stays active.
            e.pp.Imprimir();
            ADD_FAILURE() << c.estado;
        } catch (const EPosPrinterException& err) {
            EXPECT_EQ(std::string(err.what()), std::string("Impressora ") + c.estado);
        }
        EXPECT_EQ(e.pp.FmsgErro, c.estado);
        EXPECT_TRUE(e.pp.Buffer().Empty());
        EXPECT_TRUE(e.pp.Ativo());
        e.pp.Desativar();
        ASSERT_TRUE(vp->WaitForJobs(1, 5s));
        // Only the status queries reached the printer.
        EXPECT_EQ(vp->Jobs()[0].find("linha"), std::string::npos);
    }
    // A healthy printer prints.
    vp->SetSensors({});
    vp->Clear();
    Epson e(vp.PortaTCP());
    e.pp.SetVerificarImpressora(true);
    e.pp.Ativar();
    e.pp.Imprimir("ok");
    e.pp.Desativar();
    // find is used rather than equality because the status queries precede the ticket in the same
    // job.
    EXPECT_NE(vp.WaitJob(1).find(kInicializa + "ok"), std::string::npos);
}

TEST(PosPrinterEpson, ReadsInformationThroughTheComponent) {
    VirtualPrinterFixture vp;
    vp->SetInfo('B', "EPSON");
    vp->SetInfo('A', "30.07");
    vp->SetInfo('C', "TM-T20X");
    vp->SetInfo('D', "X4ZA");
    // Type id 0x02 is what yields Guilhotina=1 in the text below.
    vp->SetTypeId(0x02);
    Epson e(vp.PortaTCP());
    const std::string info = e.pp.LerInfoImpressora();
    EXPECT_EQ(info, "Fabricante=EPSON\r\nFirmware=30.07\r\nModelo=TM-T20X\r\nSerial=X4ZA\r\nGuilhotina=1\r\n");
    EXPECT_FALSE(e.pp.Ativo());
    EXPECT_TRUE(e.Registrou("TX -> [GS]IB"));
    EXPECT_TRUE(e.Registrou("   " + std::string("Fabricante=EPSON[CR][LF]Firmware=30.07[CR][LF]Modelo=TM-T20X[CR][LF]"
                                                "Serial=X4ZA[CR][LF]Guilhotina=1[CR][LF]")));
}

TEST(PosPrinterEpson, ReferenceTicketBecomesOneEpsonJob) {
    std::ifstream in(std::string(MESAFLUX_SOURCE_DIR) + "/bench/fixtures/reference-ticket.txt", std::ios::binary);
    const std::string ticket((std::istreambuf_iterator<char>(in)), {});
    // Stops here when the fixture file is missing or empty, before any check on the output.
    ASSERT_FALSE(ticket.empty());
    TempDir dir;
    Epson e("FILE:" + (dir / "t.bin").string());
    e.pp.Ativar();
    e.pp.Buffer().SetText(ticket);
    e.pp.Imprimir();
    e.pp.Desativar();
    const ByteString b = ReadFile(dir / "t.bin");

    EXPECT_EQ(b.substr(0, 5), kInicializa);
    // The first ticket line arrives as 18 spaces, right after the initialisation bytes.
    EXPECT_EQ(b.substr(5, 18), std::string(18, ' '));
    // CODE128 subset C: 22 digits as 11 pairs after "{C", with the ticket's bar settings.
    const ByteString barras = "\x1d\x77\x02\x1d\x68\x48\x1d\x48\x02\x1d\x6b\x49\x0d{C"
                              "\x23\x0f\x07\x0b\x0b\x0b\x0b\x0b\x0b\x0b\x3b";
    EXPECT_NE(b.find(barras), std::string::npos);
    // QR code: module 4, level 1, the address stored with its length + 3.
    const std::string url = ticket.substr(ticket.find("https://"), ticket.find("</qrcode>") - ticket.find("https://"));
    EXPECT_NE(b.find(ByteString("\x1d(k\x03\x00" "1C\x04", 8)), std::string::npos);
    EXPECT_NE(b.find(ByteString("\x1d(k\x03\x00" "1E1", 8)), std::string::npos);
    // The store command's low length byte is the URL length plus 3 for "1P0", with the high byte
    // 0; a 100-character URL gives 103. The print command "1Q0" follows directly.
    const ByteString qr = ByteString("\x1d(k") + static_cast<char>(url.size() + 3) + '\0' + "1P0" + url +
                          ByteString("\x1d(k\x03\x00" "1Q0", 8);
    EXPECT_NE(b.find(qr), std::string::npos);
    // The job ends with the full cut GS V 0 and a final newline.
    EXPECT_EQ(b.substr(b.size() - 4), ByteString("\x1d\x56\x00\n", 4));
    EXPECT_EQ(std::count(b.begin(), b.end(), '\n'), 41);
}

TEST(PosPrinterEpson, TagsWithTheEpsonSet) {
    TempDir dir;
    Epson e("FILE:" + (dir / "t.bin").string());
    // DecodificarTagsFormatacao turns tags into bytes without opening the port, so the file is
    // never written.
    auto T = [&](const std::string& s) { return e.pp.TagProcessor().DecodificarTagsFormatacao(s); };
    // The drawer pin comes from the tag body: "2" selects pin 1, and anything else selects pin 0.
    // Logo 0 produces no bytes.
    struct Case { const char* in; ByteString out; } cases[] = {
        {"<abre_gaveta>x</abre_gaveta>", ByteString("\x1b\x70\x00\x32\xc8", 5)},
        {"<abre_gaveta>2</abre_gaveta>", ByteString("\x1b\x70\x01\x32\xc8", 5)},
        {"</abre_gaveta>", ByteString("\x1b\x70\x00\x32\xc8", 5)},
        {"<logo_imprimir>0</logo_imprimir></logo>", ""},
        {"<logo_imprimir>1</logo_imprimir></logo>", ByteString("\x1d\x28\x4c\x06\x00\x30\x45\x20\x20\x01\x01", 11)},
        {"<c>a</c>", ByteString("\x1b\x21\x01" "a" "\x1b\x21\x00", 7)},
        {"</fb></fa>", ByteString("\x1b\x4d\x01\x1b\x4d\x00", 6)},
        // Centring counts command bytes as characters and uses the width in force.
        {"<e><ce>X</ce></e>", "\x1b\x21\x20" + std::string(11, ' ') + "X" + std::string(12, ' ') +
                                  ByteString("\x1b\x21\x00", 3)},
        {"<ce><e>X</e></ce>", std::string(20, ' ') + "\x1b\x21\x20X" + ByteString("\x1b\x21\x00", 3) +
                                  std::string(21, ' ')},
        {"</corte_parcial>", "\x1d\x56\x01"},
        {"</zera>", "\x1b\x40\x1b\x32\x1b\x74\x02"},
        {"<std>123</std>", "123"},
    };
    for (const auto& c : cases) EXPECT_TRUE(SameBytes(c.out, T(c.in))) << c.in;
    e.pp.SetCortaPapel(false);
    e.pp.SetLinhasEntreCupons(2);
    // With CortaPapel off, </corte> emits no cut and only LinhasEntreCupons lines, each a space
    // and a newline.
    EXPECT_EQ(T("</corte>"), " \n \n");
}

TEST(PosPrinterEpson, CutAndDrawerCommandsPrintPendingLinesFirst) {
    TempDir dir;
    Epson e("FILE:" + (dir / "t.bin").string());
    e.pp.Ativar();
    e.pp.Buffer().Add("a");
    e.pp.CortarPapel(true);  // neither feeds nor looks at CortaPapel
    e.pp.AbrirGaveta(2);
    e.pp.Desativar();
    // The pending "a" is flushed with its newline before the partial cut GS V 1, and the drawer
    // pulse ESC p 1 follows on pin 1.
    EXPECT_TRUE(SameBytes(kInicializa + "a\n" + ByteString("\x1d\x56\x01\x1b\x70\x01\x32\xc8", 8),
                          ReadFile(dir / "t.bin")));
    EXPECT_TRUE(e.Registrou("CortarPapel(Parcial)"));
    EXPECT_TRUE(e.Registrou("AbrirGaveta"));
}
