// The Daruma command set: table, configuration at activation (over TCP with scripted
// answers, and on a file port), barcodes, QR codes, tags through the component, status
// and information from the virtual TCP printer.
#include "posprinter/models/esc_daruma.h"

#include "posprinter/pos_printer.h"
#include "posprinter/pos_printer_exception.h"
#include "posprinter/tag_processor.h"
#include "support/hex_bytes.h"
#include "support/temp_dir.h"
#include "support/virtual_printer_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using mesaflux::ByteString;
using mesaflux::Bytes;
using mesaflux::testing::ReadFile;
using mesaflux::testing::SameBytes;
using mesaflux::testing::TempDir;
using mesaflux::testing::VirtualPrinterFixture;
using namespace mesaflux::posprinter;

namespace {

// Test helper that owns a TPosPrinter set to the Daruma model; a non-empty port string is also
// assigned, while an empty one leaves the port unset so command builders can be exercised without
// any device.
struct Daruma {
    explicit Daruma(const std::string& porta = "") {
        pp.SetModelo(ppEscDaruma);
        if (!porta.empty()) pp.SetPorta(porta);
    }
    // The reference dynamic_cast throws std::bad_cast if the component's model object is not a
    // TEscDaruma, so every use of cls() also checks that SetModelo picked the Daruma class.
    TEscDaruma& cls() { return dynamic_cast<TEscDaruma&>(pp.PosPrinter()); }
    TPosPrinter pp;
};

// Builds the expected configuration command: two command bytes, 30 'X', the option character, 9
// 'X', which is 2 + 30 + 1 + 9 = 42 bytes, the size checked for ComandoConfiguracao in the table
// test.
ByteString Configuracao(char opcao) { return Bytes({0x1B, 0xC6}) + std::string(30, 'X') + opcao + std::string(9, 'X'); }

// The answer to ESC 0xE5 with the cutter flag, columns code and code page at their places.
ByteString RespostaE5(char colunas) {
    // Filler dashes keep the answer at 45 characters so the fixed positions 8, 11 and 39 all
    // exist; the short-answer case in InformationText drops them on purpose.
    std::string a(45, '-');
    a[8] = 'S';
    a[11] = colunas;
    a[39] = '8';
    // The trailing carriage return is the end of the answer as the virtual printer scripts it,
    // matching the other scripted answers such as "v2.01\r".
    return a + "\r";
}

// The three queries, in the order they are sent at activation on a TCP port, before the
// configuration command; every expected job in the activation tests starts with these bytes.
const ByteString kConsultasInfo = Bytes({0x1B, 0xC7, 0x1B, 0xC3, 0x1B, 0xE5});

}  // namespace

TEST(EscDaruma, CommandTableNameRatiosAndUnsupportedTags) {
    Daruma d;
    const TPosComandos& c = d.cls().Cmd();
    // Each row binds a field name, a reference to that field in the live table and the expected
    // bytes, so a mismatch is reported by name; an empty expected string means the set has no such
    // command.
    struct { const char* campo; const ByteString& bytes; ByteString esperado; } casos[] = {
        {"Zera", c.Zera, Bytes({0x1B, 0x40})},
        {"PuloDeLinha", c.PuloDeLinha, Bytes({0x0A})},
        {"EspacoEntreLinhasPadrao", c.EspacoEntreLinhasPadrao, Bytes({0x1B, 0x32})},
        {"EspacoEntreLinhas", c.EspacoEntreLinhas, Bytes({0x1B, 0x33})},
        {"FonteNormal", c.FonteNormal, Bytes({0x1B, 0x21, 0x00, 0x12})},
        {"FonteA", c.FonteA, Bytes({0x14})},
        {"FonteB", c.FonteB, Bytes({0x1B, 0x0F})},
        {"LigaNegrito", c.LigaNegrito, Bytes({0x1B, 0x45})},
        {"DesligaNegrito", c.DesligaNegrito, Bytes({0x1B, 0x46})},
        {"LigaExpandido", c.LigaExpandido, Bytes({0x1B, 0x57, 0x01})},
        {"DesligaExpandido", c.DesligaExpandido, Bytes({0x1B, 0x57, 0x00})},
        {"LigaAlturaDupla", c.LigaAlturaDupla, Bytes({0x1B, 0x77, 0x01})},
        {"DesligaAlturaDupla", c.DesligaAlturaDupla, Bytes({0x1B, 0x77, 0x00})},
        {"LigaSublinhado", c.LigaSublinhado, Bytes({0x1B, 0x2D, 0x01})},
        {"DesligaSublinhado", c.DesligaSublinhado, Bytes({0x1B, 0x2D, 0x00})},
        {"LigaInvertido", c.LigaInvertido, ""},
        {"DesligaInvertido", c.DesligaInvertido, ""},
        {"LigaItalico", c.LigaItalico, Bytes({0x1B, 0x34, 0x01})},
        {"DesligaItalico", c.DesligaItalico, Bytes({0x1B, 0x34, 0x00})},
        {"LigaCondensado", c.LigaCondensado, Bytes({0x1B, 0x0F})},
        {"DesligaCondensado", c.DesligaCondensado, Bytes({0x12})},
        {"AlinhadoEsquerda", c.AlinhadoEsquerda, Bytes({0x1B, 0x6A, 0x00})},
        {"AlinhadoCentro", c.AlinhadoCentro, Bytes({0x1B, 0x6A, 0x01})},
        {"AlinhadoDireita", c.AlinhadoDireita, Bytes({0x1B, 0x6A, 0x02})},
        {"CorteTotal", c.CorteTotal, Bytes({0x1B, 0x6D})},
        {"CorteParcial", c.CorteParcial, Bytes({0x1B, 0x6D})},
        {"Beep", c.Beep, Bytes({0x07})},
        {"LigaModoPagina", c.LigaModoPagina, ""},
        {"DesligaModoPagina", c.DesligaModoPagina, ""},
        {"ImprimePagina", c.ImprimePagina, ""},
    };
    for (const auto& k : casos) EXPECT_TRUE(SameBytes(k.esperado, k.bytes)) << k.campo;
    EXPECT_EQ(d.cls().ModeloStr(), "EscDaruma");
    EXPECT_EQ(d.pp.TagsNaoSuportadas(), (std::vector<std::string>{"<code128c>", "<mp>"}));
    // Exact floating comparison is intended: the ratio is a stored constant, not a computed value.
    EXPECT_EQ(d.cls().RazaoColunaFonte().Condensada, 0.8421);
    EXPECT_EQ(d.cls().RazaoColunaFonte().Expandida, 2.0);
    // Worked number: 48 normal columns / 0.8421 = 57.0002, giving 57 condensed columns.
    EXPECT_EQ(d.pp.ColunasFonteCondensada(), 57);  // 48 / 0.8421
    // A component that was never activated has read nothing from the printer, so the Daruma object
    // starts unconfigured.
    EXPECT_FALSE(d.cls().Configurado());
    EXPECT_EQ(TEscDaruma::ComandoConfiguracao('1').size(), 42u);
}

TEST(EscDaruma, FilePortGetsTheConfigurationWithEveryInitialisation) {
    TempDir dir;
    const auto arquivo = dir / "d.bin";
    // A FILE: port cannot answer queries, which is what this test relies on to reach the no-answer
    // path.
    Daruma d("FILE:" + arquivo.string());
    // Set before activation so the test can show that activation on a file leaves the caller's
    // value of 40 untouched.
    d.pp.SetColunasFonteNormal(40);
    d.pp.Ativar();
    // With no answers there is nothing to configure from: columns stay at 40 and the condensed
    // ratio keeps its default 0.8421.
    EXPECT_FALSE(d.cls().Configurado());
    EXPECT_EQ(d.pp.ColunasFonteNormal(), 40);
    EXPECT_EQ(d.cls().RazaoColunaFonte().Condensada, 0.8421);
    d.pp.Imprimir("x");
    d.pp.Desativar();
    // Nothing was sent at activation: the file starts with the initialisation.
    EXPECT_TRUE(SameBytes(Configuracao('1') + Bytes({0x1B, 0x32}) + "x", ReadFile(arquivo)));
    // 20 becomes the single byte 0x14 after the line-spacing command; the configuration with
    // option '1' stays in front of it, so ComandoInicializa carries it on every job for a port
    // that was never configured.
    d.pp.SetEspacoEntreLinhas(20);
    EXPECT_TRUE(SameBytes(Configuracao('1') + Bytes({0x1B, 0x33, 0x14}), d.cls().ComandoInicializa()));
}

TEST(EscDaruma, ConfiguresFromThePrinterAnswersAtActivation) {
    // The virtual printer answers each scripted query with the scripted bytes; the firmware answer
    // is shared by all cases below.
    VirtualPrinterFixture vp;
    vp->SetAnswer(Bytes({0x1B, 0xC7}), "v2.01\r");
    // Each case scripts a model answer and the columns character at position 11 of the E5 answer,
    // then checks the columns, condensed ratio and configuration option the class derived from
    // them.
    struct {
        const char* modelo;
        char colunas;
        int colunasEsperadas;
        double razao;
        char opcao;
    } casos[] = {
        {"m2100", '2', 34, 0.8421, '1'},
        {"m20000", '1', 52, 0.8421, '1'},
        {"m20001", '0', 48, 0.75, '0'},
        {"mFS700", 'x', 48, 0.8421, '1'},  // not a number: model 0
    };
    // Each Daruma activation on the virtual printer produces one job, so the counter tracks which
    // job belongs to the current case.
    std::size_t job = 0;
    for (const auto& c : casos) {
        // Answers are re-scripted before each new component, so each activation reads this case's
        // model and columns.
        vp->SetAnswer(Bytes({0x1B, 0xC3}), std::string(c.modelo) + "\r");
        vp->SetAnswer(Bytes({0x1B, 0xE5}), RespostaE5(c.colunas));
        Daruma d(vp.PortaTCP());
        d.pp.Ativar();
        EXPECT_TRUE(d.cls().Configurado()) << c.modelo;
        EXPECT_EQ(d.pp.ColunasFonteNormal(), c.colunasEsperadas) << c.modelo;
        EXPECT_EQ(d.cls().RazaoColunaFonte().Condensada, c.razao) << c.modelo;
        d.pp.Imprimir("x");
        d.pp.Desativar();
        // Queries, the configuration sent at once, then the job with the plain initialisation.
        EXPECT_TRUE(SameBytes(kConsultasInfo + Configuracao(c.opcao) + Bytes({0x1B, 0x32}) + "x", vp.WaitJob(++job)))
            << c.modelo;
    }
    // A new activation reads and configures again.
    vp->SetAnswer(Bytes({0x1B, 0xC3}), "m30000\r");
    // Model 30000 with columns '2' yields option '0', while model 2100 with the same columns
    // character yielded '1' above; the option is not chosen from the columns character alone.
    vp->SetAnswer(Bytes({0x1B, 0xE5}), RespostaE5('2'));
    Daruma d(vp.PortaTCP());
    // The first activation/deactivation pair produces job job + 1; the second activation produces
    // job job + 2, which is the one checked below.
    d.pp.Ativar();
    d.pp.Desativar();
    d.pp.Ativar();
    EXPECT_TRUE(d.cls().Configurado());
    d.pp.Desativar();
    // Only queries and configuration are expected because nothing was printed between the second
    // Ativar and Desativar.
    EXPECT_TRUE(SameBytes(kConsultasInfo + Configuracao('0'), vp.WaitJob(job + 2)));
}

// LerInfoImpressora is called on an inactive component; it reads the three answers and formats
// them as Key=Value lines ending in CRLF.
TEST(EscDaruma, InformationText) {
    VirtualPrinterFixture vp;
    vp->SetAnswer(Bytes({0x1B, 0xC7}), "v2.01\r");
    vp->SetAnswer(Bytes({0x1B, 0xC3}), "m2100\r");
    vp->SetAnswer(Bytes({0x1B, 0xE5}), RespostaE5('1'));
    Daruma d(vp.PortaTCP());
    EXPECT_EQ(d.pp.LerInfoImpressora(),
              "Fabricante=Daruma\r\nFirmware=2.01\r\nModelo=2100\r\nGuilhotina=S\r\nColunas=52\r\nCodPage=8\r\n");
    // A short answer leaves the missing characters empty.
    vp->SetAnswer(Bytes({0x1B, 0xE5}), "0123456789\r");
    // Worked trace of the short answer "0123456789": position 8 is '8', giving Guilhotina=8;
    // position 11 does not exist, so the columns fall back to 48; position 39 does not exist, so
    // CodPage is empty.
    Daruma curto(vp.PortaTCP());
    EXPECT_EQ(curto.pp.LerInfoImpressora(),
              "Fabricante=Daruma\r\nFirmware=2.01\r\nModelo=2100\r\nGuilhotina=8\r\nColunas=48\r\nCodPage=\r\n");
}

TEST(EscDaruma, StatusFromTheTwoQueries) {
    VirtualPrinterFixture vp;
    // The activation inside the status read configures the printer first.
    vp->SetAnswer(Bytes({0x1B, 0xC7}), "v2.01\r");
    vp->SetAnswer(Bytes({0x1B, 0xC3}), "m2100\r");
    vp->SetAnswer(Bytes({0x1B, 0xE5}), RespostaE5('1'));
    // Row one, 0x10 for both answers, gives an empty status; each later row changes only one of
    // the two answers from 0x10, isolating the status flag that byte maps to.
    struct { unsigned char enq, gsEnq; TPosPrinterStatus esperado; } casos[] = {
        {0x10, 0x10, {}},
        {0x11, 0x10, {stImprimindo}},
        {0x18, 0x10, {stErro}},
        {0x00, 0x10, {stOffLine}},
        {0x30, 0x10, {stSemPapel}},
        {0x90, 0x10, {stTampaAberta}},
        {0x10, 0x11, {stPoucoPapel}},
        {0x10, 0x12, {stSemPapel}},
        {0x10, 0x18, {stOffLine}},
        {0x10, 0x00, {stTampaAberta}},
        {0x10, 0x50, {stErro}},
        {0x10, 0x90, {stGavetaAberta}},
    };
    for (const auto& c : casos) {
        // GS ENQ ends with ENQ too: the longer query is scripted first so it matches first.
        vp->SetAnswer(Bytes({0x1D, 0x05}), Bytes({c.gsEnq}));
        // Scripted after GS ENQ so that a job containing 0x1D 0x05 is answered from the GS ENQ
        // entry rather than the shorter ENQ one.
        vp->SetAnswer(Bytes({0x05}), Bytes({c.enq}));
        Daruma d(vp.PortaTCP());
        const TPosPrinterStatus st = d.pp.LerStatusImpressora(1);
        EXPECT_EQ(st, c.esperado) << int(c.enq) << "/" << int(c.gsEnq) << ": " << StatusParaTexto(st);
    }
    // A silent printer already fails the configuration reads of that activation; the
    // component is left inactive as it was.
    vp->SetSilent(true);
    Daruma d(vp.PortaTCP());
    EXPECT_ANY_THROW(d.pp.LerStatusImpressora(1));
    EXPECT_FALSE(d.pp.Ativo());
    // So does a plain activation: the error leaves the component and its port closed.
    EXPECT_ANY_THROW(d.pp.Ativar());
    EXPECT_FALSE(d.pp.Ativo());
    EXPECT_FALSE(d.pp.Device().Ativo());
}

TEST(EscDaruma, Barcodes) {
    // Cases trace clamping and defaults: width 9 is sent as 5 and height 300 as 0xC8 (200); width
    // 3 and height 51 pass as 3 and 0x33; width 0 or negative is sent as 2 and height 0 or
    // negative as 50. The last two header bytes are the height, low byte first, followed by the
    // data and a 0x00 terminator.
    struct { const char* tag; int largura, altura; bool mostrar; ByteString esperado; } casos[] = {
        {"<ean13>", 0, 0, false, Bytes({0x1B, 0x62, 0x01, 0x02, 0x32, 0x00}) + "123456789012" + Bytes({0x00})},
        {"<ean13>", 9, 300, true, Bytes({0x1B, 0x62, 0x01, 0x05, 0xC8, 0x01}) + "123456789012" + Bytes({0x00})},
        {"<ean8>", 3, 51, false, Bytes({0x1B, 0x62, 0x02, 0x03, 0x33, 0x00}) + "123456789012" + Bytes({0x00})},
        {"<std>", 1, 50, false, Bytes({0x1B, 0x62, 0x03, 0x02, 0x32, 0x00}) + "123456789012" + Bytes({0x00})},
        {"<inter>", -4, -9, false, Bytes({0x1B, 0x62, 0x04, 0x02, 0x32, 0x00}) + "123456789012" + Bytes({0x00})},
        {"<code128c>", 0, 0, false, Bytes({0x1B, 0x62, 0x05, 0x02, 0x32, 0x00}) + "123456789012" + Bytes({0x00})},
        {"<code39>", 0, 0, false, Bytes({0x1B, 0x62, 0x06, 0x02, 0x32, 0x00}) + "123456789012" + Bytes({0x00})},
        {"<code93>", 0, 0, false, Bytes({0x1B, 0x62, 0x07, 0x02, 0x32, 0x00}) + "123456789012" + Bytes({0x00})},
        {"<upca>", 0, 0, false, Bytes({0x1B, 0x62, 0x08, 0x02, 0x32, 0x00}) + "123456789012" + Bytes({0x00})},
        {"<codabar>", 0, 0, false, Bytes({0x1B, 0x62, 0x09, 0x02, 0x32, 0x00}) + "123456789012" + Bytes({0x00})},
        {"<msi>", 0, 0, false, Bytes({0x1B, 0x62, 0x0A, 0x02, 0x32, 0x00}) + "123456789012" + Bytes({0x00})},
        {"<code11>", 0, 0, false, Bytes({0x1B, 0x62, 0x0B, 0x02, 0x32, 0x00}) + "123456789012" + Bytes({0x00})},
        {"<upce>", 0, 0, false, "123456789012"},
    };
    // One component is reused across cases; the barcode settings are fully reset at the top of
    // each iteration, so no case depends on the previous one.
    Daruma d;
    for (const auto& c : casos) {
        d.pp.ConfigBarras().SetLarguraLinha(c.largura);
        d.pp.ConfigBarras().SetAltura(c.altura);
        d.pp.ConfigBarras().SetMostrarCodigo(c.mostrar);
        // The UPC-E case expects only the data, so a symbology the set has no code for comes back
        // as plain text rather than an error.
        EXPECT_TRUE(SameBytes(c.esperado, d.cls().ComandoCodBarras(c.tag, "123456789012"))) << c.tag;
    }
}

TEST(EscDaruma, QrCodes) {
    // 300 bytes is over the 256-byte threshold and 256 is exactly at it, so the two strings sit on
    // either side of the rule the cases below check.
    const ByteString longo(300, 'q');
    const ByteString limite(256, 'q');
    // The length field is data size + 2, low byte first: "ABC" gives 5, 0x00; 256 bytes give 258 =
    // 0x0102, sent as 0x02, 0x01; 300 bytes give 302 = 0x012E, sent as 0x2E, 0x01. The module byte
    // is clamped into 3..7 (1 becomes 3, 16 becomes 7), and level 0 is sent as byte 0 while levels
    // 1 to 3 are sent as 'M', 'Q' and 'H'.
    struct { int modulo, nivel; ByteString dados; ByteString esperado; int moduloDepois; } casos[] = {
        {4, 0, "ABC", Bytes({0x1B, 0x81, 0x05, 0x00, 0x04, 0x00}) + "ABC", 4},
        {4, 1, "ABC", Bytes({0x1B, 0x81, 0x05, 0x00, 0x04}) + "M" + "ABC", 4},
        {4, 2, "ABC", Bytes({0x1B, 0x81, 0x05, 0x00, 0x04}) + "Q" + "ABC", 4},
        {4, 3, "ABC", Bytes({0x1B, 0x81, 0x05, 0x00, 0x04}) + "H" + "ABC", 4},
        {1, 0, "ABC", Bytes({0x1B, 0x81, 0x05, 0x00, 0x03, 0x00}) + "ABC", 1},
        {16, 0, "ABC", Bytes({0x1B, 0x81, 0x05, 0x00, 0x07, 0x00}) + "ABC", 16},
        // Over 256 bytes: level M at least, and a larger module from the next code on.
        {2, 0, longo, Bytes({0x1B, 0x81, 0x2E, 0x01, 0x03}) + "M" + longo, 4},
        {2, 3, longo, Bytes({0x1B, 0x81, 0x2E, 0x01, 0x03}) + "H" + longo, 4},
        {6, 0, longo, Bytes({0x1B, 0x81, 0x2E, 0x01, 0x06}) + "M" + longo, 6},
        {2, 0, limite, Bytes({0x1B, 0x81, 0x02, 0x01, 0x03, 0x00}) + limite, 2},
    };
    for (const auto& c : casos) {
        // A fresh component per case is needed because ComandoQrCode can raise the configured
        // module width, which the moduloDepois column checks.
        Daruma d;
        d.pp.ConfigQRCode().SetLarguraModulo(c.modulo);
        d.pp.ConfigQRCode().SetErrorLevel(c.nivel);
        EXPECT_TRUE(SameBytes(c.esperado, d.cls().ComandoQrCode(c.dados))) << c.modulo << "/" << c.nivel;
        // The width is written back into the configuration: after data over 256 bytes a module of
        // 2 is raised to 4, while 6 is kept and the 256-byte case keeps 2.
        EXPECT_EQ(d.pp.ConfigQRCode().LarguraModulo(), c.moduloDepois);
    }
    Daruma d;
    // 0xFFFE bytes plus the 2 added to the length no longer fits the two-byte length field, and
    // the builder refuses with the component's exception.
    EXPECT_THROW(d.cls().ComandoQrCode(ByteString(0xFFFE, 'q')), EPosPrinterException);
}

TEST(EscDaruma, TicketThroughTheComponent) {
    TempDir dir;
    const auto arquivo = dir / "d.bin";
    Daruma d("FILE:" + arquivo.string());
    // With no lines between tickets, nothing is appended after the last tag, so the file ends with
    // the QR code bytes.
    d.pp.SetLinhasEntreCupons(0);
    d.pp.SetPaginaDeCodigo(pc437);  // no code page command in this set
    d.pp.ConfigLogo().SetKeyCode1(1);
    d.pp.ConfigLogo().SetKeyCode2(0);
    // Activation on a file port sends nothing; the configuration appears only as part of the first
    // job's initialisation.
    d.pp.Ativar();
    d.pp.Imprimir("<a>d</a><i>f</i><in>g</in></ce>h</fn></fb></fa>\n</beep></abre_gaveta><abre_gaveta>2</abre_gaveta>"
                  "</logo></corte_parcial></corte_total><qrcode>AB</qrcode>");
    d.pp.Desativar();
    // The QR code at the end has length 0x04, 0x00 (2 data bytes + 2) and module byte 4 from the
    // default width; no code page command follows the line spacing, matching pc437 above.
    const ByteString esperado = Configuracao('1') + Bytes({0x1B, 0x32}) + Bytes({0x1B, 0x77, 0x01}) + "d" +
                                Bytes({0x1B, 0x77, 0x00, 0x1B, 0x34, 0x01}) + "f" + Bytes({0x1B, 0x34, 0x00}) + "g" +
                                Bytes({0x1B, 0x6A, 0x01}) + "h" + Bytes({0x1B, 0x21, 0x00, 0x12, 0x1B, 0x0F, 0x14}) + "\n" +
                                Bytes({0x07, 0x1B, 0x70, 0x1B, 0x70, 0x16, 0x08, 0x16, 0x09, 0x1B, 0x6D, 0x1B, 0x6D}) +
                                Bytes({0x1B, 0x81, 0x04, 0x00, 0x04, 0x00}) + "AB";
    EXPECT_TRUE(SameBytes(esperado, ReadFile(arquivo)));
    // Logos cannot be stored or erased, and pictures are not printed.
    EXPECT_EQ(d.cls().ComandoGravarLogoRasterStr(Bytes({0xFF}), 8, 1), "");
    EXPECT_EQ(d.cls().ComandoApagarLogo(), "");
    EXPECT_EQ(d.cls().ComandoImprimirImagemRasterStr(Bytes({0xFF}), 8, 1), "");
}
