// The printer component with the plain-text command set, printing into real files.
#include "posprinter/pos_printer.h"

#include "common/code_page.h"
#include "device/device.h"
#include "posprinter/raster.h"
#include "posprinter/tag_processor.h"
#include "support/hex_bytes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using mesaflux::ByteString;
using mesaflux::testing::ReadFile;
using mesaflux::testing::SameBytes;
using mesaflux::testing::TempDir;
using namespace mesaflux::posprinter;

namespace {

// A plain-text component writing to a file port.
struct Texto : ::testing::Test {
    // The file port makes every send land in a file in the temporary directory. pcNone turns
    // accented text into plain ASCII (see the conversion table below), so expected outputs stay
    // ASCII unless a test picks another page.
    Texto() {
        pp.SetPorta("FILE:" + saida.string());
        pp.SetPaginaDeCodigo(pcNone);
    }
    // Rereads the whole file on each call, so each expectation sees everything sent so far in the
    // test, not just the latest send.
    ByteString Saida() const { return ReadFile(saida); }
    // Tags translated by the component with the current settings.
    ByteString Tags(const ByteString& s) { return pp.TagProcessor().DecodificarTagsFormatacao(s); }

    // Declaration order matters: saida's initializer reads dir, so dir must come first.
    TempDir dir;
    std::filesystem::path saida = dir / "saida.bin";
    TPosPrinter pp;
};

// Splits on CRLF only and drops any text after the last CRLF. For example, "a\r\nb" gives {"a"},
// and "\r\n\r\n" gives {"", ""}.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> r;
    std::size_t a = 0, b;
    while ((b = texto.find("\r\n", a)) != std::string::npos) {
        r.push_back(texto.substr(a, b - a));
        a = b + 2;
    }
    return r;
}

}  // namespace

// Uses a fresh TPosPrinter because the fixture's pp already has a changed port and code page. A
// new component stays inactive until Ativar.
TEST_F(Texto, StartsWithItsDocumentedSettings) {
    TPosPrinter novo;
    EXPECT_EQ(novo.Modelo(), ppTexto);
    EXPECT_EQ(novo.PaginaDeCodigo(), pc850);
    EXPECT_EQ(novo.ColunasFonteNormal(), 48);
    EXPECT_EQ(novo.LinhasEntreCupons(), 21);
    EXPECT_TRUE(novo.CortaPapel());
    EXPECT_TRUE(novo.TraduzirTags());
    EXPECT_FALSE(novo.IgnorarTags());
    EXPECT_EQ(novo.ConfigQRCode().Tipo(), 2);
    EXPECT_EQ(novo.ConfigQRCode().LarguraModulo(), 4);
    EXPECT_EQ(novo.ConfigGaveta().TempoOFF(), 200);
    EXPECT_EQ(novo.ConfigLogo().KeyCode1(), 32);
    EXPECT_EQ(novo.PosPrinter().ModeloStr(), "Texto");
    EXPECT_EQ(novo.PosPrinter().Cmd().PuloDeLinha, "\r\n");
    EXPECT_TRUE(novo.FonteStatus() == TPosFonte{ftNormal});
    EXPECT_FALSE(novo.Ativo());
}

// Each buffer line gets a CRLF. The argument follows with no break of its own, and everything goes
// out in one send, after which the buffer is empty.
TEST_F(Texto, PrintsBufferLinesThenTheStringAsOneSend) {
    pp.Ativar();
    pp.Buffer().Add("A");
    pp.Buffer().Add("B");
    pp.Imprimir("C");
    EXPECT_TRUE(SameBytes("A\r\nB\r\nC", Saida()));
    EXPECT_TRUE(pp.Buffer().Empty());
    EXPECT_TRUE(pp.Inicializada());

    // Nothing to print sends nothing; only PulaLinha makes a line feed.
    pp.Imprimir();
    EXPECT_EQ(Saida(), "A\r\nB\r\nC");
    pp.Imprimir("", true);
    EXPECT_EQ(Saida(), "A\r\nB\r\nC\r\n");

    // Copies are the same bytes sent again; zero copies send nothing.
    pp.Imprimir("x\n", false, true, true, 3);
    EXPECT_EQ(Saida(), "A\r\nB\r\nC\r\nx\r\nx\r\nx\r\n");
    pp.Imprimir("y", false, true, true, 0);
    EXPECT_EQ(Saida(), "A\r\nB\r\nC\r\nx\r\nx\r\nx\r\n");
}

// Printing before Ativar throws. The same message is kept in FmsgErro, and the pending buffer line
// is discarded rather than kept for a later print.
TEST_F(Texto, RefusesToPrintWhileInactiveAndEmptiesTheBuffer) {
    pp.Buffer().Add("perdida");
    try {
        pp.Imprimir("x");
        FAIL() << "no error";
    } catch (const EPosPrinterException& e) {
        EXPECT_STREQ(e.what(), "Não está Ativo");
    }
    EXPECT_EQ(pp.FmsgErro, "Não está Ativo");
    EXPECT_TRUE(pp.Buffer().Empty());

    // With ControlePorta the component activates itself and closes the port after the send.
    pp.SetControlePorta(true);
    pp.Imprimir("ok");
    EXPECT_TRUE(pp.Ativo());
    EXPECT_FALSE(pp.Device().Ativo());
    EXPECT_EQ(Saida(), "ok");
}

TEST_F(Texto, ConvertsTextToThePrinterCodePageBeforeTranslatingTags) {
    pp.Ativar();
    // The same UTF-8 input gives different bytes per page. pcUTF8 passes it through unchanged. In
    // the invalid-UTF-8 case, each bad byte becomes one '?'.
    struct Case { TPosPaginaCodigo pagina; const char* in; ByteString out; } cases[] = {
        {pc850, "ação", "a\x87\xc6o"},
        {pc1252, "ação", "a\xe7\xe3o"},
        {pcNone, "Ação ÷ 2", "Acao / 2"},
        {pcUTF8, "ação", "ação"},
        {pc850, "bad \xff\xfe utf8", "bad ?? utf8"},
    };
    for (const auto& c : cases) {
        pp.SetPaginaDeCodigo(c.pagina);
        EXPECT_TRUE(SameBytes(c.out, pp.ConverterParaPaginaCodigo(c.in))) << c.in;
    }
    // ASCII text passes every page unchanged, the conversion skips it.
    std::string ascii;
    // Every byte from 1 to 127 is included; NUL is left out.
    for (int c = 1; c < 128; ++c) ascii += static_cast<char>(c);
    // The pages are given here as raw numeric identifiers to the common conversion function, not
    // as the enum.
    for (int pagina : {437, 850, 852, 860, 1252, 65001})
        EXPECT_TRUE(SameBytes(ascii, mesaflux::common::TextoParaPaginaCodigo(ascii, pagina))) << pagina;

    // Without conversion the text still becomes ANSI bytes.
    pp.SetPaginaDeCodigo(pc850);
    // The fourth argument turns off page conversion, so "ç" still comes out as one byte instead of
    // two UTF-8 bytes. The "<n>" tag translates to nothing in the plain-text set.
    pp.Imprimir("ç<n>", false, true, false, 1);
    EXPECT_TRUE(SameBytes("\xe7", Saida()));
    // Tags left in the text when translation is off.
    pp.SetTraduzirTags(false);
    // Output appends to the previous byte. With translation off, "<n>" stays literal, and both
    // "\r\n" and a lone "\r" come out as "\r\n".
    pp.Imprimir("<n>a\r\nb\rc");
    EXPECT_TRUE(SameBytes("\xe7<n>a\r\nb\r\nc", Saida()));
}

// With a limit of 2, two lines stay in memory. The third Add pushes the count past the limit and
// flushes all three lines, each ending in CRLF.
TEST_F(Texto, BufferIsPrintedByItselfPastLinhasBuffer) {
    pp.Ativar();
    pp.SetLinhasBuffer(2);
    pp.Buffer().Add("1");
    pp.Buffer().Add("2");
    EXPECT_EQ(Saida(), "");
    pp.Buffer().Add("3");
    EXPECT_EQ(Saida(), "1\r\n2\r\n3\r\n");
    EXPECT_TRUE(pp.Buffer().Empty());

    // ImprimirCmd prints what the buffer holds before its own bytes, unconverted.
    pp.SetLinhasBuffer(0);
    pp.Buffer().Add("<x>");
    pp.ImprimirCmd("\x1b<n>");
    EXPECT_EQ(Saida(), "1\r\n2\r\n3\r\n<x>\r\n\x1b<n>");
}

// SetText accepts CRLF, LF or a lone CR as a break. A trailing break adds no empty last line, but
// an empty line between two LFs is kept as "".
TEST_F(Texto, BufferTextSplitsAtEveryLineBreakAndStopsAtNul) {
    TPosBuffer b;
    int avisos = 0;
    // The change callback fires once per SetText call, not once per line, so three calls give 3.
    b.SetOnChange([&] { ++avisos; });
    b.SetText("a\r\nb\nc\rd\n");
    EXPECT_EQ(b.Linhas(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(avisos, 1);
    // The explicit length of 6 puts a real NUL into the input. Everything after it ("z") is lost.
    b.SetText(std::string("x\n\ny\0z", 6));
    EXPECT_EQ(b.Linhas(), (std::vector<std::string>{"x", "", "y"}));
    b.SetText("");
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(avisos, 3);
}

// PularLinhas(0) falls back to LinhasEntreCupons, here 2. Each feed is a space followed by CRLF.
TEST_F(Texto, DirectCommands) {
    pp.Ativar();
    pp.SetLinhasEntreCupons(2);
    pp.PularLinhas(0);
    EXPECT_EQ(Saida(), " \r\n \r\n");
    pp.PularLinhas(1);
    EXPECT_EQ(Saida(), " \r\n \r\n \r\n");
    pp.ImprimirLinha("L");
    EXPECT_EQ(Saida(), " \r\n \r\n \r\nL\r\n");
}

// The tags switch on every character effect plus font B, and "</ce>" sets centre alignment.
TEST_F(Texto, ZerarAndResetClearTheCharacterEffectsButNotTheFont) {
    pp.Ativar();
    Tags("<n><e><c><s><i><in><a></fb></ce>");
    EXPECT_EQ(pp.FonteStatus().Bits(), 0x1FF);
    EXPECT_EQ(pp.Alinhamento(), alCentro);
    // Reset clears the effects but keeps font B and the alignment, and marks the component as not
    // initialized. Zerar below does the same to the effects but leaves it initialized.
    pp.Reset();
    EXPECT_TRUE(pp.FonteStatus() == (TPosFonte{ftNormal, ftFonteB}));
    EXPECT_FALSE(pp.Inicializada());
    EXPECT_EQ(pp.Alinhamento(), alCentro);
    Tags("<n>");
    pp.Zerar();
    EXPECT_TRUE(pp.FonteStatus() == (TPosFonte{ftNormal, ftFonteB}));
    EXPECT_TRUE(pp.Inicializada());
}

// Condensed and expanded widths are derived from the normal width: 42 gives 56 condensed and 21
// expanded. Colunas follows whichever font is in force.
TEST_F(Texto, ColumnsFollowTheFontRatios) {
    pp.SetColunasFonteNormal(42);
    EXPECT_EQ(pp.ColunasFonteCondensada(), 56);
    EXPECT_EQ(pp.ColunasFonteExpandida(), 21);
    EXPECT_EQ(pp.Colunas(), 42);
    Tags("<e>");
    EXPECT_EQ(pp.Colunas(), 21);
    Tags("<c>");
    EXPECT_EQ(pp.Colunas(), 56);  // condensed wins
    Tags("</c></e>");
    EXPECT_EQ(pp.Colunas(), 42);
}

// With 8 normal columns, line tags fill the current width: 8 dashes, 4 when expanded, 10 when
// condensed. Feeds come from LinhasEntreCupons, which is 2 here.
TEST_F(Texto, SimpleTagsProduceTheirTextAndChangeState) {
    pp.SetColunasFonteNormal(8);
    pp.SetLinhasEntreCupons(2);
    struct Case { const char* in; const char* out; } cases[] = {
        {"</linha_simples>", "--------"},
        {"</linha_dupla>", "========"},
        {"<e></linha_simples></e>", "----"},
        {"<c></linha_simples></c>", "----------"},
        {"</lf>", " \r\n"},
        {"</cr>", "\r"},
        {"</pular_linhas>", " \r\n \r\n"},
        {"</corte>", " \r\n \r\n"},  // the plain-text set has no cut command
        {"</zera></reset></beep></logo></abre_gaveta><mp></mp></mp_imprimir></mp_configurar>", ""},
        {"</FN>", ""},
    };
    // All cases run on the same pp, so each case closes the effects it opens; otherwise it would
    // change the widths seen by later cases.
    for (const auto& c : cases) EXPECT_EQ(Tags(c.in), c.out) << c.in;

    // These tags emit nothing here but change state: page mode on and off, initialized on zera and
    // off on reset, and right or left alignment.
    Tags("<mp>");
    EXPECT_TRUE(pp.ModoPagina());
    Tags("</mp>");
    EXPECT_FALSE(pp.ModoPagina());
    Tags("</zera>");
    EXPECT_TRUE(pp.Inicializada());
    Tags("</reset>");
    EXPECT_FALSE(pp.Inicializada());
    Tags("</ad>");
    EXPECT_EQ(pp.Alinhamento(), alDireita);
    Tags("</ae>");
    EXPECT_EQ(pp.Alinhamento(), alEsquerda);
}

// Blocks pad with spaces to the width in force when the block closes. Centring puts the odd space
// on the right: "abc" in 8 columns gets 2 spaces on the left and 3 on the right. Content longer
// than the width is cut, an unclosed block is left unpadded, and the closing tag matches
// regardless of case.
TEST_F(Texto, AlignmentBlocksPadToTheColumnsInForceAfterTheirContent) {
    pp.SetColunasFonteNormal(8);
    struct Case { const char* in; const char* out; } cases[] = {
        {"<ae>ab</ae>", "ab      "},
        {"<ad>ab</ad>", "      ab"},
        {"<ce>abc</ce>", "  abc   "},
        {"<ce>abcdefghij</ce>", "abcdefgh"},
        {"<ce>Total", "Total"},
        {"<ce>A</CE>", "   A    "},
        {"<e><ce>X</ce></e>", " X  "},       // expanded width 4
        {"<ce><e>X</e></ce>", "   X    "},   // expanded is off again after the content's tags
        {"<ignorar_tags><n></ignorar_tags>", "<n>"},
        {"<ce><e>X</ce>", " X  "},           // expanded still on after the content
    };
    for (const auto& c : cases) EXPECT_EQ(Tags(c.in), c.out) << c.in;
}

// The content is read as an integer. Leading spaces and "+" are accepted, and "$" or "0x" mean
// hex. A trailing space, empty text, a non-number or a value too large leaves the old value; "40"
// ends at 16 and "-2" at 1.
TEST_F(Texto, SettingTagsReadTheirContentAsNumbersOrKeepTheValue) {
    struct Case { const char* conteudo; int largura; } cases[] = {
        {"5", 5}, {" 7", 7}, {"+3", 3}, {"$A", 10}, {"0x0c", 12}, {"40", 16}, {"-2", 1},
        {"9 ", 1}, {"", 1}, {"x", 1}, {"99999999999", 1},
    };
    for (const auto& c : cases) {
        // Reset to 1 before each case, so a case that keeps the old value shows 1.
        pp.ConfigQRCode().SetLarguraModulo(1);
        EXPECT_EQ(Tags(std::string("<qrcode_largura>") + c.conteudo + "</qrcode_largura>"), "");
        EXPECT_EQ(pp.ConfigQRCode().LarguraModulo(), c.largura) << "'" << c.conteudo << "'";
    }
    // Out-of-range values are held to the limits: type 0 becomes 1, and error level 7 becomes 3.
    Tags("<qrcode_tipo>0</qrcode_tipo><qrcode_error>7</qrcode_error>");
    EXPECT_EQ(pp.ConfigQRCode().Tipo(), 1);
    EXPECT_EQ(pp.ConfigQRCode().ErrorLevel(), 3);

    // The page-mode spacing 300 keeps only its low byte: 300 - 256 = 44.
    Tags("<mp_direcao>2</mp_direcao><mp_esquerda>10</mp_esquerda><mp_topo>20</mp_topo>"
         "<mp_largura>300</mp_largura><mp_altura>400</mp_altura><mp_espaco>300</mp_espaco>");
    EXPECT_EQ(pp.ConfigModoPagina().Direcao(), dirDireitaParaEsquerda);
    EXPECT_EQ(pp.ConfigModoPagina().Esquerda(), 10);
    EXPECT_EQ(pp.ConfigModoPagina().Topo(), 20);
    EXPECT_EQ(pp.ConfigModoPagina().Largura(), 300);
    EXPECT_EQ(pp.ConfigModoPagina().Altura(), 400);
    EXPECT_EQ(pp.ConfigModoPagina().EspacoEntreLinhas(), 44);  // low 8 bits
    // Unlike the QR width, a non-number for direction resets it to 0, while the top keeps 20. A
    // direction outside the enum's named values (7) is stored as given.
    Tags("<mp_direcao>x</mp_direcao><mp_topo>y</mp_topo>");
    EXPECT_EQ(pp.ConfigModoPagina().Direcao(), dirEsquerdaParaDireita);  // 0 when no number
    EXPECT_EQ(pp.ConfigModoPagina().Topo(), 20);
    Tags("<mp_direcao>7</mp_direcao>");
    EXPECT_EQ(static_cast<int>(pp.ConfigModoPagina().Direcao()), 7);

    // "TRUE" and "sim" both read as true, and "0" reads as false.
    Tags("<barra_mostrar>TRUE</barra_mostrar><barra_largura>3</barra_largura><barra_altura>80</barra_altura>");
    EXPECT_TRUE(pp.ConfigBarras().MostrarCodigo());
    EXPECT_EQ(pp.ConfigBarras().LarguraLinha(), 3);
    EXPECT_EQ(pp.ConfigBarras().Altura(), 80);
    Tags("<barra_mostrar>sim</barra_mostrar>");
    EXPECT_TRUE(pp.ConfigBarras().MostrarCodigo());
    Tags("<barra_mostrar>0</barra_mostrar>");
    EXPECT_FALSE(pp.ConfigBarras().MostrarCodigo());

    // "$30" is hex for 48. Key code 305 keeps its low byte: 305 - 256 = 49. A value of 0 or
    // "false" for logo_imprimir sets IgnorarLogo, and 1 clears it.
    Tags("<logo_imprimir>0</logo_imprimir><logo_kc1>$30</logo_kc1><logo_kc2>305</logo_kc2>"
         "<logo_fatorx>2</logo_fatorx><logo_fatory>3</logo_fatory>");
    EXPECT_TRUE(pp.ConfigLogo().IgnorarLogo());
    EXPECT_EQ(pp.ConfigLogo().KeyCode1(), 48);
    EXPECT_EQ(pp.ConfigLogo().KeyCode2(), 49);
    EXPECT_EQ(pp.ConfigLogo().FatorX(), 2);
    EXPECT_EQ(pp.ConfigLogo().FatorY(), 3);
    Tags("<logo_imprimir>false</logo_imprimir>");
    EXPECT_TRUE(pp.ConfigLogo().IgnorarLogo());
    Tags("<logo_imprimir>1</logo_imprimir>");
    EXPECT_FALSE(pp.ConfigLogo().IgnorarLogo());
}

// EAN-13 keeps digits and either left-pads with zeros to 12 or cuts to the first 12; EAN-8 does
// the same to 7 and UPC-A to 11. UPC-E keeps digits without padding. Interleaved gets a leading
// zero when the digit count is odd. code39 drops the lowercase letters here, codabar drops the e
// and E here, and code128 passes the text as is.
TEST_F(Texto, BarcodeContentIsFilteredByKind) {
    // The plain-text set prints the code as text, which shows the filter's result.
    struct Case { const char* in; const char* out; } cases[] = {
        {"<ean13>789-123</ean13>", "000000789123"},
        {"<ean13>78912345678951234</ean13>", "789123456789"},
        {"<ean8>12a3</ean8>", "0000123"},
        {"<upca>1</upca>", "00000000001"},
        {"<upce>0-12</upce>", "012"},
        {"<inter>12345</inter>", "012345"},
        {"<inter>1234</inter>", "1234"},
        {"<std>1x2</std>", "12"},
        {"<code11>1x2</code11>", "12"},
        {"<msi>1x2</msi>", "12"},
        {"<code128c>1 2</code128c>", "12"},
        {"<code39>abc-1</code39>", "-1"},
        {"<code39>A B$%*+./Z</code39>", "A B$%*+./Z"},
        {"<codabar>aBeE$+:9</codabar>", "aB$+:9"},
        {"<code128>a{b</code128>", "a{b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tags(c.in), c.out) << c.in;
    // Bytes above 0x7F are removed, but 0x7F itself is kept.
    EXPECT_EQ(Tags("<code93>a\x80z\x7f</code93>"), "az\x7f");
    // code128 content is cut to 255 characters.
    EXPECT_EQ(Tags("<code128>" + std::string(1000, '7') + "</code128>"), std::string(255, '7'));
}

// A missing file fails with the path in the message. The pending buffer line is discarded, nothing
// is written, and the component stays active.
TEST_F(Texto, ImageBlocksFailClearlyAndNothingIsSent) {
    pp.Ativar();
    pp.Buffer().Add("antes");
    try {
        pp.Imprimir("<bmp>" + (dir / "nada.bmp").string() + "</bmp>");
        FAIL() << "no error";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(std::string(e.what()), "Arquivo: " + (dir / "nada.bmp").string() + " não encontrado");
    }
    EXPECT_TRUE(pp.Buffer().Empty());
    EXPECT_EQ(Saida(), "");
    EXPECT_TRUE(pp.Ativo());

    // A folder, Base64 that is no bitmap, one line of ASCII art.
    EXPECT_THROW(Tags("<bmp>" + dir.path().string() + "</bmp>"), EPosPrinterException);
    EXPECT_THROW(Tags("<bmp>QUJDRA==</bmp>"), EImage);
    EXPECT_THROW(Tags("<bmp>0101</bmp>"), EImage);
    // The plain-text set has no image command: valid ASCII art prints nothing.
    EXPECT_EQ(Tags("<bmp>\r\n0110011001\r\n1001100110\r\n</bmp>"), "");
    EXPECT_EQ(Tags("<bmp>  </bmp>"), "");
}

// On a file port, status returns only stNaoSerial and does not activate the component.
TEST_F(Texto, StatusAndInformationNeedASerialOrTcpPort) {
    EXPECT_TRUE(pp.LerStatusImpressora(0) == TPosPrinterStatus{stNaoSerial});
    EXPECT_FALSE(pp.Ativo());
    // A status check on such a port never refuses the job.
    pp.SetVerificarImpressora(true);
    pp.Ativar();
    pp.Imprimir("a");
    EXPECT_EQ(Saida(), "a");
    pp.Desativar();
    // Information is refused on a file port even while inactive, and the failure leaves the
    // component inactive.
    try {
        pp.LerInfoImpressora();
        FAIL() << "no error";
    } catch (const EPosPrinterException& e) {
        EXPECT_STREQ(e.what(), "Leitura de Informações só disponivel em Portas Seriais ou TCP");
    }
    EXPECT_FALSE(pp.Ativo());
}

// Setting the same model keeps the port open; only a different model deactivates.
TEST_F(Texto, ChangingTheModelDeactivates) {
    pp.Ativar();
    pp.SetModelo(ppTexto);
    EXPECT_TRUE(pp.Ativo());
    pp.SetModelo(ppEscBematech);
    EXPECT_FALSE(pp.Ativo());
    EXPECT_EQ(pp.Modelo(), ppEscBematech);
}

// "USB" and "DLL" give the same message. In "USB: zebra ", the brand appears trimmed and
// uppercased in the error. Each failed Ativar leaves Ativo false.
TEST_F(Texto, HookPortsWithoutAVendorLibraryFailToActivate) {
    struct Case { const char* porta; const char* erro; } cases[] = {
        {"USB", "Nenhuma biblioteca de modo USB encontrada"},
        {"DLL", "Nenhuma biblioteca de modo USB encontrada"},
        {"USB: zebra ", "Marca ZEBRA, não tem suporte em modo USB"},
    };
    for (const auto& c : cases) {
        pp.SetPorta(c.porta);
        try {
            pp.Ativar();
            ADD_FAILURE() << c.porta;
        } catch (const EPosPrinterException& e) {
            EXPECT_STREQ(e.what(), c.erro);
        }
        EXPECT_FALSE(pp.Ativo());
    }
}

// The callback sees every log line, and setting tratado keeps that line out of the file. With
// LinhasBuffer 1, the second Add flushes both lines, which logs the "Esvaziando" line.
TEST_F(Texto, TraceLogLinesGoToTheFileAndTheCallback) {
    const auto log = dir / "pos.log";
    pp.SetArqLOG(log.string());
    std::vector<std::string> vistas;
    pp.SetOnGravarLog([&](const std::string& linha, bool& tratado) {
        vistas.push_back(linha);
        tratado = linha.rfind("Esvaziando", 0) == 0;  // this one handled by the callback
    });
    pp.SetLinhasBuffer(1);
    pp.SetPaginaDeCodigo(pc850);
    pp.Ativar();
    pp.Buffer().Add("\x1b" "A");
    pp.Buffer().Add("B");
    pp.Desativar();

    // The timestamp prefix is stripped from each line. Lines without it get a leading "|", so
    // banner and blank lines can be told apart from job lines.
    const std::vector<std::string> linhas = Linhas(ReadFile(log));
    const std::regex hora(R"(-- \d\d/\d\d \d\d:\d\d:\d\d:\d\d\d - )");
    std::vector<std::string> semHora;
    for (const auto& l : linhas) {
        std::smatch m;
        if (std::regex_search(l, m, hora) && m.position(0) == 0)
            semHora.push_back(l.substr(m.length(0)));
        else
            semHora.push_back("|" + l);
    }
    const std::string tracos = "|" + std::string(80, '-');
    // The 17 lines are the activation banner (blank, rule, header, model, timeout, port, rule,
    // blank), four job lines, and the deactivation banner. Control bytes appear as bracketed names
    // such as [ESC] and [CR][LF].
    ASSERT_EQ(semHora.size(), 17u) << ReadFile(log);
    EXPECT_EQ(semHora[0], "|");
    EXPECT_EQ(semHora[1], tracos);
    EXPECT_TRUE(std::regex_match(semHora[2], std::regex(R"(\|ATIVAR - \d\d/\d\d/\d\d \d\d:\d\d:\d\d:\d\d\d)")));
    EXPECT_EQ(semHora[3], "|  - Modelo.: Texto");
    EXPECT_EQ(semHora[4], "|  - TimeOut: 3");
    EXPECT_EQ(semHora[5], "|  - Arquivo: FILE:" + saida.string());
    EXPECT_EQ(semHora[6], tracos);
    EXPECT_EQ(semHora[7], "|");
    EXPECT_EQ(semHora[8], "Imprimir, Copias:1, DecodificarTags:SIM, TraduzirTags:SIM");
    EXPECT_EQ(semHora[9], "[ESC]A[CR][LF]B[CR][LF]");
    EXPECT_EQ(semHora[10], "EnviarStringDevice - Inicializando: ");
    EXPECT_EQ(semHora[11], "EnviarStringDevice( [ESC]A[CR][LF]B[CR][LF])");
    EXPECT_EQ(semHora[12], "|");
    EXPECT_EQ(semHora[13], tracos);
    EXPECT_TRUE(std::regex_match(semHora[14], std::regex(R"(\|DESATIVAR - \d\d/\d\d/\d\d \d\d:\d\d:\d\d:\d\d\d)")));
    EXPECT_EQ(semHora[15], tracos);
    EXPECT_EQ(semHora[16], "|");
    // The handled line never reaches the file, even though the callback recorded it.
    for (const auto& l : semHora) EXPECT_EQ(l.find("Esvaziando"), std::string::npos);

    ASSERT_FALSE(vistas.empty());
    EXPECT_EQ(vistas[1], "Esvaziando Buffer: 2 linhas");
    EXPECT_EQ(vistas[2], "Imprimir, Copias:1, DecodificarTags:SIM, TraduzirTags:SIM");
}

// When the callback sets tratado, it takes over the bytes and the device receives nothing.
TEST_F(Texto, SendCanBeTakenOverByTheCallback) {
    std::vector<ByteString> tomados;
    pp.SetOnEnviarStringDevice([&](const std::string& dados, bool& tratado) {
        tomados.push_back(dados);
        tratado = true;
    });
    pp.Ativar();
    pp.Imprimir("abc");
    EXPECT_EQ(tomados, std::vector<ByteString>{"abc"});
    EXPECT_EQ(Saida(), "");
}

// A negative argument keeps the configured value, so KeyCode1 stays at its default of 32.
// Non-negative values are stored, including 0 for FatorY. ApagarLogo(-1, 50) changes only
// KeyCode2.
TEST_F(Texto, LogoOperationsKeepConfiguredValuesForNegativeArguments) {
    pp.Ativar();
    pp.ImprimirLogo(-1, -1, -1, -1);
    EXPECT_EQ(pp.ConfigLogo().KeyCode1(), 32);
    EXPECT_EQ(pp.ConfigLogo().FatorX(), 1);
    pp.ImprimirLogo(48, 49, 2, 0);
    EXPECT_EQ(pp.ConfigLogo().KeyCode1(), 48);
    EXPECT_EQ(pp.ConfigLogo().KeyCode2(), 49);
    EXPECT_EQ(pp.ConfigLogo().FatorX(), 2);
    EXPECT_EQ(pp.ConfigLogo().FatorY(), 0);
    pp.ApagarLogo(-1, 50);
    EXPECT_EQ(pp.ConfigLogo().KeyCode1(), 48);
    EXPECT_EQ(pp.ConfigLogo().KeyCode2(), 50);
    EXPECT_THROW(pp.GravarLogoArquivo((dir / "x.png").string(), 1, 1), EPosPrinterException);
    EXPECT_THROW(pp.ImprimirImagemStream("BMxx"), EImage);
}

// Each text line counts as 2 plus EspacoEntreLinhas: 10 lines give 20 at the default and 40 with
// spacing 2. CalcularLinhasAltura divides by the same per-line height.
TEST_F(Texto, HeightHelpers) {
    EXPECT_EQ(pp.CalcularAlturaTexto(10), 20);
    pp.SetEspacoEntreLinhas(2);
    EXPECT_EQ(pp.CalcularAlturaTexto(10), 40);
    EXPECT_EQ(pp.CalcularLinhasAltura(10), 2);  // 10 / 4 = 2.5, halves to even
    pp.SetEspacoEntreLinhas(0);
    EXPECT_EQ(pp.CalcularLinhasAltura(5), 2);  // 2.5 -> 2
    EXPECT_EQ(pp.CalcularLinhasAltura(7), 4);  // 3.5 -> 4
    // The QR height rises in steps with content length. Up to 19 characters gives 248, 20 gives
    // 280, and 600 or more throws.
    struct Case { std::size_t n; int altura; } cases[] = {
        {0, 248}, {19, 248}, {20, 280}, {121, 376}, {122, 408}, {599, 696},
    };
    for (const auto& c : cases) EXPECT_EQ(pp.CalcularAlturaQRCodeAlfaNumM(std::string(c.n, 'a')), c.altura) << c.n;
    // With "ç" added, 19 letters already reach the 20-character step.
    EXPECT_EQ(pp.CalcularAlturaQRCodeAlfaNumM(std::string(19, 'a') + "ç"), 280);
    try {
        pp.CalcularAlturaQRCodeAlfaNumM(std::string(600, 'a'));
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_STREQ(e.what(), "QRCode muito grande");
    }
    // The arguments map to left, top, height, then width, so 3 becomes the height and 4 the width.
    // The current line spacing is appended as mp_espaco.
    pp.SetEspacoEntreLinhas(5);
    EXPECT_EQ(pp.ConfigurarRegiaoModoPagina(1, 2, 3, 4),
              "<mp_esquerda>1</mp_esquerda><mp_topo>2</mp_topo><mp_altura>3</mp_altura>"
              "<mp_largura>4</mp_largura><mp_espaco>5</mp_espaco></mp_configurar>");
}

// The tag table is printed literally, not translated. The output is a leading blank line, 77 table
// lines, a blank line, then the single feed from LinhasEntreCupons 1. Afterwards condensed is left
// on.
TEST_F(Texto, ImprimirTagsPrintsTheTableLiterally) {
    pp.Ativar();
    pp.SetLinhasEntreCupons(1);
    pp.ImprimirTags();
    const std::string s = Saida();
    const std::vector<std::string> linhas = Linhas(s);
    ASSERT_EQ(linhas.size(), 81u) << s;
    EXPECT_EQ(linhas[0], "");
    EXPECT_EQ(linhas[1], "<e> - Liga Expandido");
    EXPECT_EQ(linhas[77], "<ignorar_tags> - Bloco - Ignora todas as Tags contidas no Bloco");
    EXPECT_EQ(linhas[78], "");
    EXPECT_EQ(linhas[79], " ");  // one feed before the (absent) cut
    EXPECT_EQ(linhas[80], "");
    EXPECT_TRUE(pp.FonteStatus().Contains(ftCondensado));
}
