// The EscEpsonP2 command set: its table, the tags it cannot print, and the base
// behaviour of every builder through the component.
#include "posprinter/models/esc_epson_p2.h"

#include "posprinter/pos_printer.h"
#include "posprinter/tag_processor.h"
#include "support/hex_bytes.h"
#include "support/temp_dir.h"
#include "support/virtual_printer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using mesaflux::ByteString;
using mesaflux::Bytes;
using mesaflux::testing::ReadFile;
using mesaflux::testing::SameBytes;
using mesaflux::testing::TempDir;
using mesaflux::testing::VirtualPrinterFixture;
using namespace mesaflux::posprinter;

TEST(EscEpsonP2, CommandTableNameAndUnsupportedTags) {
    TPosPrinter pp;
    pp.SetModelo(ppEscEpsonP2);
    const TPosComandos& c = pp.PosPrinter().Cmd();
    // Each case holds a reference to the live field of the command table, so the comparison reads
    // the table as SetModelo left it. An empty expected string marks a command the P2 set lacks:
    // double height, inverse, alignment, both cuts, beep and page mode.
    struct { const char* campo; const ByteString& bytes; ByteString esperado; } casos[] = {
        {"Zera", c.Zera, Bytes({0x1B, 0x40, 0x0F})},
        {"PuloDeLinha", c.PuloDeLinha, Bytes({0x0A})},
        {"EspacoEntreLinhasPadrao", c.EspacoEntreLinhasPadrao, Bytes({0x1B, 0x32})},
        {"EspacoEntreLinhas", c.EspacoEntreLinhas, Bytes({0x1B, 0x30})},
        {"FonteNormal", c.FonteNormal, Bytes({0x0F})},
        {"FonteA", c.FonteA, Bytes({0x12})},
        {"FonteB", c.FonteB, Bytes({0x0F})},
        {"LigaNegrito", c.LigaNegrito, Bytes({0x1B, 0x47})},
        {"DesligaNegrito", c.DesligaNegrito, Bytes({0x1B, 0x48})},
        {"LigaExpandido", c.LigaExpandido, Bytes({0x1B, 0x57, 0x31})},
        {"DesligaExpandido", c.DesligaExpandido, Bytes({0x1B, 0x57, 0x30})},
        {"LigaAlturaDupla", c.LigaAlturaDupla, ""},
        {"DesligaAlturaDupla", c.DesligaAlturaDupla, ""},
        {"LigaSublinhado", c.LigaSublinhado, Bytes({0x1B, 0x2D, 0x01})},
        {"DesligaSublinhado", c.DesligaSublinhado, Bytes({0x1B, 0x2D, 0x00})},
        {"LigaInvertido", c.LigaInvertido, ""},
        {"DesligaInvertido", c.DesligaInvertido, ""},
        {"LigaItalico", c.LigaItalico, Bytes({0x1B, 0x34})},
        {"DesligaItalico", c.DesligaItalico, Bytes({0x1B, 0x35})},
        {"LigaCondensado", c.LigaCondensado, Bytes({0x0F})},
        {"DesligaCondensado", c.DesligaCondensado, Bytes({0x12})},
        {"AlinhadoEsquerda", c.AlinhadoEsquerda, ""},
        {"AlinhadoCentro", c.AlinhadoCentro, ""},
        {"AlinhadoDireita", c.AlinhadoDireita, ""},
        {"CorteTotal", c.CorteTotal, ""},
        {"CorteParcial", c.CorteParcial, ""},
        {"Beep", c.Beep, ""},
        {"LigaModoPagina", c.LigaModoPagina, ""},
        {"DesligaModoPagina", c.DesligaModoPagina, ""},
        {"ImprimePagina", c.ImprimePagina, ""},
    };
    // The field name is streamed into the failure so a mismatch names the command instead of just
    // the index.
    for (const auto& k : casos) EXPECT_TRUE(SameBytes(k.esperado, k.bytes)) << k.campo;
    EXPECT_EQ(pp.PosPrinter().ModeloStr(), "EscEpsonP2");
    const auto& tags = pp.TagsNaoSuportadas();
    // The count pins the whole list of unsupported tags, while the loop below checks only a sample
    // of 15 of them by name.
    EXPECT_EQ(tags.size(), 28u);
    for (const char* t : {"<ean8>", "<code128c>", "<qrcode>", "<ad>", "<ae>", "<ce>", "<in>", "</in>",
                          "</corte_parcial>", "</corte_total>", "<logo_imprimir>", "</abre_gaveta>", "<abre_gaveta>",
                          "</beep>", "<mp>"})
        EXPECT_NE(std::find(tags.begin(), tags.end(), t), tags.end()) << t;
}

TEST(EscEpsonP2, TicketKeepsTheBaseBuilders) {
    TempDir dir;
    const auto arquivo = dir / "p2.bin";
    TPosPrinter pp;
    pp.SetModelo(ppEscEpsonP2);
    pp.SetPorta("FILE:" + arquivo.string());
    pp.SetLinhasEntreCupons(0);
    // The spacing 20 reaches the output as the third byte 0x14 of ESC 0 n, ahead of the first
    // printed text.
    pp.SetEspacoEntreLinhas(20);
    pp.Ativar();
    // Traced against the expected bytes: <n> and </n> become ESC G and ESC H, and <e> and </e>
    // become ESC W 1 and ESC W 0. <c> and </c> become 0x0F and 0x12. <a> and </ce> add nothing, so
    // "d" and "e" run together, and </fn> gives 0x0F. The cut, drawer, logo and beep tags and the
    // whole <qrcode> block vanish. <ean13>1 prints as the digits "000000000001". <ad> puts 47
    // spaces before "f".
    pp.Imprimir("<n>a</n><e>b</e><c>c</c><a>d</a></ce>e</fn>\n</corte_total></abre_gaveta></logo></beep>"
                "<qrcode>Q</qrcode><ean13>1</ean13><ad>f</ad>");
    pp.Desativar();
    // Spacing ESC 0 n and no code page at initialisation; barcodes print as text; the
    // alignment block still pads to the line width.
    const ByteString esperado = Bytes({0x1B, 0x30, 0x14}) + Bytes({0x1B, 0x47}) + "a" + Bytes({0x1B, 0x48, 0x1B, 0x57, 0x31}) +
                                "b" + Bytes({0x1B, 0x57, 0x30, 0x0F}) + "c" + Bytes({0x12}) + "de" + Bytes({0x0F}) + "\n" +
                                "000000000001" + std::string(47, ' ') + "f";
    // The file holds every byte the port received, so any extra or missing command fails the
    // comparison.
    EXPECT_TRUE(SameBytes(esperado, ReadFile(arquivo)));
}

TEST(EscEpsonP2, NoStatusOrInformationQueries) {
    VirtualPrinterFixture vp;
    TPosPrinter pp;
    pp.SetModelo(ppEscEpsonP2);
    pp.SetPorta(vp.PortaTCP());
    // An empty set, not stErroLeitura, is returned: the model answers no status query, and the
    // call still counts as a connection on the virtual printer.
    EXPECT_TRUE(pp.LerStatusImpressora(1).Empty());
    EXPECT_EQ(pp.LerInfoImpressora(), "");
    EXPECT_EQ(vp.WaitJob(2), "");  // two connections, nothing sent on either
}
