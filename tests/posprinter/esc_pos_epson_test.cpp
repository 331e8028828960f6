// The Epson ESC/POS command set: exact bytes of every builder, status and information
// read from a printer on a pseudo-terminal and on the virtual TCP printer.
#include "posprinter/esc_pos_epson.h"

#include "posprinter/pos_printer.h"
#include "posprinter/pos_printer_exception.h"
#include "posprinter/raster.h"
#include "posprinter/tag_processor.h"
#include "support/error_text.h"
#include "support/hex_bytes.h"
#include "support/pty_pair.h"
#include "support/temp_dir.h"
#include "support/virtual_printer_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

using mesaflux::ByteString;
using mesaflux::testing::Erro;
using mesaflux::Bytes;
using mesaflux::testing::ReadFile;
using mesaflux::testing::SameBytes;
using mesaflux::testing::TempDir;
using namespace mesaflux::posprinter;
using namespace std::string_literals;

namespace {

// Each test gets a fresh printer and an Epson command set bound to it, so settings changed on pp
// show up in epson's builders.
struct Epson : ::testing::Test {
    TPosPrinter pp;
    TEscPosEpson epson{pp};
};

TEST_F(Epson, FillsTheCommandTable) {
    const TPosComandos& c = epson.Cmd();
    // Each row holds a command-table field's name, the field itself and its expected bytes; the
    // name is printed when a row fails.
    struct { const char* campo; const ByteString& bytes; ByteString esperado; } casos[] = {
        {"Zera", c.Zera, Bytes({0x1B, 0x40})},
        {"EspacoEntreLinhas", c.EspacoEntreLinhas, Bytes({0x1B, 0x33})},
        {"EspacoEntreLinhasPadrao", c.EspacoEntreLinhasPadrao, Bytes({0x1B, 0x32})},
        {"LigaNegrito", c.LigaNegrito, Bytes({0x1B, 0x45, 0x01})},
        {"DesligaNegrito", c.DesligaNegrito, Bytes({0x1B, 0x45, 0x00})},
        {"LigaExpandido", c.LigaExpandido, Bytes({0x1D, 0x21, 0x10})},
        {"DesligaExpandido", c.DesligaExpandido, Bytes({0x1D, 0x21, 0x00})},
        {"LigaAlturaDupla", c.LigaAlturaDupla, Bytes({0x1D, 0x21, 0x01})},
        {"DesligaAlturaDupla", c.DesligaAlturaDupla, Bytes({0x1D, 0x21, 0x00})},
        {"LigaSublinhado", c.LigaSublinhado, Bytes({0x1B, 0x2D, 0x01})},
        {"DesligaSublinhado", c.DesligaSublinhado, Bytes({0x1B, 0x2D, 0x00})},
        {"LigaItalico", c.LigaItalico, Bytes({0x1B, 0x34})},
        {"DesligaItalico", c.DesligaItalico, Bytes({0x1B, 0x35})},
        {"LigaCondensado", c.LigaCondensado, Bytes({0x0F})},
        {"DesligaCondensado", c.DesligaCondensado, Bytes({0x12})},
        {"LigaInvertido", c.LigaInvertido, Bytes({0x1D, 0x42, 0x01})},
        {"DesligaInvertido", c.DesligaInvertido, Bytes({0x1D, 0x42, 0x00})},
        {"FonteNormal", c.FonteNormal, Bytes({0x1B, 0x21, 0x00})},
        {"FonteA", c.FonteA, Bytes({0x1B, 0x4D, 0x00})},
        {"FonteB", c.FonteB, Bytes({0x1B, 0x4D, 0x01})},
        {"AlinhadoEsquerda", c.AlinhadoEsquerda, Bytes({0x1B, 0x61, 0x00})},
        {"AlinhadoCentro", c.AlinhadoCentro, Bytes({0x1B, 0x61, 0x01})},
        {"AlinhadoDireita", c.AlinhadoDireita, Bytes({0x1B, 0x61, 0x02})},
        {"Beep", c.Beep, Bytes({0x1B, 0x28, 0x41, 0x05, 0x00, 0x61, 0x64, 0x01, 0x32, 0x32})},
        {"CorteTotal", c.CorteTotal, Bytes({0x1D, 0x56, 0x00})},
        {"CorteParcial", c.CorteParcial, Bytes({0x1D, 0x56, 0x01})},
        {"PuloDeLinha", c.PuloDeLinha, Bytes({0x0A})},
        {"LigaModoPagina", c.LigaModoPagina, Bytes({0x1B, 0x4C})},
        {"DesligaModoPagina", c.DesligaModoPagina, Bytes({0x1B, 0x53})},
        {"ImprimePagina", c.ImprimePagina, Bytes({0x1B, 0x0C})},
    };
    for (const auto& k : casos) EXPECT_TRUE(SameBytes(k.esperado, k.bytes)) << k.campo;
    EXPECT_EQ(epson.ModeloStr(), "EscPosEpson");
    // <msi> is the one tag listed as unsupported by this set.
    EXPECT_EQ(epson.TagsNaoSuportadas(), std::vector<std::string>{"<msi>"});
    EXPECT_EQ(epson.RazaoColunaFonte().Condensada, 0.75);
    EXPECT_EQ(epson.RazaoColunaFonte().Expandida, 2.0);
}

TEST_F(Epson, SpacingInitialisationFeedsCodePagesAndDrawer) {
    // 0 selects the default spacing with ESC 2; other values use ESC 3 n, so 24 gives 0x18 and 255
    // the largest one-byte value, 0xFF.
    EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x32}), epson.ComandoEspacoEntreLinhas(0)));
    EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x33, 0x18}), epson.ComandoEspacoEntreLinhas(24)));
    EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x33, 0xFF}), epson.ComandoEspacoEntreLinhas(255)));
    // With the defaults, initialisation is ESC 2 for spacing 0, followed by ESC t 2, the same
    // bytes as the pc850 row below.
    EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x32, 0x1B, 0x74, 0x02}), epson.ComandoInicializa()));
    pp.SetEspacoEntreLinhas(30);
    pp.SetPaginaDeCodigo(pcUTF8);
    // With spacing 30 (0x1E) and UTF-8, which has no code-page command, only the spacing command
    // remains.
    EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x33, 0x1E}), epson.ComandoInicializa()));
    // Each fed line is a space and a line feed.
    EXPECT_TRUE(SameBytes(Bytes({0x20, 0x0A, 0x20, 0x0A}), epson.ComandoPuloLinhas(2)));

    const std::pair<TPosPaginaCodigo, ByteString> paginas[] = {
        {pc437, Bytes({0x1B, 0x74, 0x00})}, {pc850, Bytes({0x1B, 0x74, 0x02})}, {pc852, Bytes({0x1B, 0x74, 0x12})},
        {pc860, Bytes({0x1B, 0x74, 0x03})}, {pc1252, Bytes({0x1B, 0x74, 0x10})}, {pcUTF8, ""}, {pcNone, ""},
    };
    // UTF-8 and no page select nothing.
    for (const auto& [pagina, bytes] : paginas)
        EXPECT_TRUE(SameBytes(bytes, epson.ComandoPaginaCodigo(pagina))) << NomePaginaCodigo(pagina);

    // Drawer 2 selects pin 1 and drawer 1 pin 0, with on and off times of 50 and 200 (0x32, 0xC8).
    EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x70, 0x01, 0x32, 0xC8}), epson.ComandoGaveta(2)));
    EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x70, 0x00, 0x32, 0xC8}), epson.ComandoGaveta(1)));
    pp.ConfigGaveta().SetTempoON(10);
    pp.ConfigGaveta().SetTempoOFF(0);
    // Drawer 0 also selects pin 0; the times come from ConfigGaveta, so on 10 gives 0x0A, and off
    // 0 is sent as 0.
    EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x70, 0x00, 0x0A, 0x00}), epson.ComandoGaveta(0)));
}

TEST_F(Epson, FontEffectsFromTheNormalFont) {
    // Status holds ftNormal alone: each builder sees the status after its own change.
    const struct { TPosTipoFonte fonte; bool ligar; ByteString bytes; } casos[] = {
        {ftNegrito, true, Bytes({0x1B, 0x21, 0x08})},
        {ftNegrito, false, Bytes({0x1B, 0x21, 0x00})},
        {ftCondensado, true, Bytes({0x1B, 0x21, 0x01})},
        {ftAlturaDupla, true, Bytes({0x1B, 0x21, 0x10})},
        {ftExpandido, true, Bytes({0x1B, 0x21, 0x20})},
        {ftSublinhado, true, Bytes({0x1B, 0x21, 0x80})},
        {ftInvertido, true, Bytes({0x1D, 0x42, 0x01})},
        {ftItalico, false, Bytes({0x1B, 0x35})},
        {ftFonteB, true, Bytes({0x1B, 0x4D, 0x01})},
        {ftFonteB, false, Bytes({0x1B, 0x4D, 0x00})},
        {ftNormal, true, ""},
    };
    // ESC ! packs bold 0x08, condensed 0x01, double height 0x10, expanded 0x20 and underline 0x80
    // into one byte, so one flag gives one bit; inverted, italic and font B have commands of their
    // own, and ftNormal produces nothing.
    for (const auto& c : casos)
        EXPECT_TRUE(SameBytes(c.bytes, epson.ComandoFonte(c.fonte, c.ligar))) << NomeTipoFonte(c.fonte) << c.ligar;
}

TEST(EpsonTags, CombinedPrintModeFollowsTheFontStatus) {
    // Each row is a fresh printer fed its tags in turn; ESC ! carries every mode still on, so <e>
    // then <n> gives 0x20 then 0x20|0x08 = 0x28, and <c>, <a>, </c> give 0x01, 0x11, 0x10. While
    // inverted or italic is on, an ESC ! change re-sends GS B 1 or ESC 4 too.
    const struct { std::vector<std::string> tags; std::vector<ByteString> bytes; } casos[] = {
        {{"<n>", "</n>"}, {Bytes({0x1B, 0x21, 0x08}), Bytes({0x1B, 0x21, 0x00})}},
        {{"<e>", "<n>"}, {Bytes({0x1B, 0x21, 0x20}), Bytes({0x1B, 0x21, 0x28})}},
        {{"<in>", "<n>"}, {Bytes({0x1D, 0x42, 0x01}), Bytes({0x1B, 0x21, 0x08, 0x1D, 0x42, 0x01})}},
        {{"<i>", "<in>", "<s>", "</i>", "<s>"},
         {Bytes({0x1B, 0x34}), Bytes({0x1D, 0x42, 0x01}), Bytes({0x1B, 0x21, 0x80, 0x1D, 0x42, 0x01, 0x1B, 0x34}), Bytes({0x1B, 0x35}),
          Bytes({0x1B, 0x21, 0x80, 0x1D, 0x42, 0x01})}},
        {{"<c>", "<a>", "</c>"}, {Bytes({0x1B, 0x21, 0x01}), Bytes({0x1B, 0x21, 0x11}), Bytes({0x1B, 0x21, 0x10})}},
        {{"</fb>"}, {Bytes({0x1B, 0x4D, 0x01})}},
    };
    for (const auto& c : casos) {
        TPosPrinter pp;
        // SetModelo replaces the owner's command set; the dynamic_cast proves the Epson one is in
        // use.
        pp.SetModelo(ppEscPosEpson);
        ASSERT_NE(dynamic_cast<TEscPosEpson*>(&pp.PosPrinter()), nullptr);
        for (std::size_t i = 0; i < c.tags.size(); ++i)
            EXPECT_TRUE(SameBytes(c.bytes[i], pp.TagProcessor().DecodificarTagsFormatacao(c.tags[i])))
                << c.tags.front() << " step " << i << " " << c.tags[i];
    }
}

TEST(MontarCodBarrasEscPos, BuildsGsKWithTheSettings) {
    // The header of every GS k barcode: width (GS w), height (GS h), text position (GS H), then GS
    // k m and a one-byte data count.
    const auto cab = [](int w, int h, int pos, unsigned char m, std::size_t k) {
        return Bytes({0x1D, 0x77, static_cast<unsigned char>(w), 0x1D, 0x68, static_cast<unsigned char>(h), 0x1D, 0x48,
                      static_cast<unsigned char>(pos), 0x1D, 0x6B, m, static_cast<unsigned char>(k)});
    };
    // Width 0 and height 0 give the defaults 2 and 50; width is held to 1..4 and height to 1..255,
    // so 9 and 300 give 4 and 255, and -3 and -5 give 1 and 1; showing the text puts 2 in GS H.
    const struct { const char* tag; ByteString codigo; bool mostrar; int largura, altura; ByteString bytes; } casos[] = {
        {"<ean13>", "789123456789", false, 0, 0, cab(2, 50, 0, 0x43, 12) + "789123456789"},
        {"<code128c>", "12345", false, 0, 0, cab(2, 50, 0, 0x49, 5) + Bytes({0x7B, 0x43, 0x01, 0x17, 0x2D})},
        {"<code128c>", "12-34", false, 0, 0, cab(2, 50, 0, 0x49, 4) + Bytes({0x7B, 0x43, 0x0C, 0x22})},
        {"<code128>", "abc", true, 1, 1, cab(1, 1, 2, 0x49, 5) + "{Babc"},
        {"<code128b>", "abc", false, 9, 300, cab(4, 255, 0, 0x49, 5) + "{Babc"},
        {"<code128a>", "ABC", false, -3, -5, cab(1, 1, 0, 0x49, 5) + "{AABC"},
        {"<code128a>", "{CXY", false, 3, 80, cab(3, 80, 0, 0x49, 4) + "{CXY"},
        {"<upca>", "12345678901", false, 0, 0, cab(2, 50, 0, 0x41, 11) + "12345678901"},
        {"<upce>", "123456", false, 0, 0, cab(2, 50, 0, 0x42, 6) + "123456"},
        {"<ean8>", "1234567", false, 0, 0, cab(2, 50, 0, 0x44, 7) + "1234567"},
        {"<code39>", "AB-1", false, 0, 0, cab(2, 50, 0, 0x45, 4) + "AB-1"},
        {"<inter>", "1234", false, 0, 0, cab(2, 50, 0, 0x46, 4) + "1234"},
        {"<codabar>", "A12B", false, 0, 0, cab(2, 50, 0, 0x47, 4) + "A12B"},
        {"<code93>", "X1", false, 0, 0, cab(2, 50, 0, 0x48, 2) + "X1"},
        {"<msi>", "12", false, 0, 0, cab(2, 50, 0, 0x52, 2) + "12"},
        {"<std>", "123", false, 0, 0, "123"},
        {"<code11>", "123", true, 2, 2, "123"},
    };
    // Code128C pads an odd digit count with a leading 0, so "12345" becomes "{C" plus the bytes 1,
    // 23, 45 (0x01 0x17 0x2D), a count of 5; "12-34" drops the dash and gives 12 and 34. Data
    // already starting with a code-set prefix is kept as it is, and <std> and <code11> come back
    // as the plain code without a header.
    for (const auto& c : casos)
        EXPECT_TRUE(SameBytes(c.bytes, MontarCodBarrasEscPos(c.tag, c.codigo, c.mostrar, c.largura, c.altura)))
            << c.tag << " " << c.codigo;
}

TEST(MontarCodBarrasEscPos, RefusesDataBeyondTheOneByteCount) {
    // 253 bytes + 2 for "{B" = 255, the most one count byte can hold; the result is the 13-byte
    // header plus 255.
    const ByteString cabe(253, 'x');  // + "{B" = 255
    EXPECT_EQ(MontarCodBarrasEscPos("<code128>", cabe, false, 0, 0).size(), 13u + 255u);
    // Index 12 is the count byte, the last byte of the header.
    EXPECT_EQ(static_cast<unsigned char>(MontarCodBarrasEscPos("<code128>", cabe, false, 0, 0)[12]), 255);
    // 254 + 2 = 256 no longer fits, and the message gives both numbers.
    EXPECT_EQ(Erro<EPosPrinterException>([] { MontarCodBarrasEscPos("<code128>", ByteString(254, 'x'), false, 0, 0); }),
              "Código de barras muito longo: 256 bytes (máximo 255)");
    // Other types are limited too: 300 bytes of Code 39 also throw; only a non-empty message is
    // checked.
    EXPECT_NE(Erro<EPosPrinterException>([] { MontarCodBarrasEscPos("<code39>", ByteString(300, 'A'), false, 0, 0); }), "");
    // Without code sets the prefix goes, so 255 characters still fit.
    EXPECT_EQ(MontarCodBarrasSemSubtipo("<code128>", ByteString(255, 'x'), false, 0, 0).size(), 13u + 255u);
}

TEST(MontarCodBarrasSemSubtipo, DropsTheCodeSetPrefix) {
    // Header with the default width 2, height 50 and hidden text.
    const auto cab = [](unsigned char m, std::size_t k) {
        return Bytes({0x1D, 0x77, 2, 0x1D, 0x68, 50, 0x1D, 0x48, 0, 0x1D, 0x6B, m, static_cast<unsigned char>(k)});
    };
    // Code128C digits go out as text, not packed, "{A" already in the data is dropped, and a lone
    // "{" leaves a count of 0 with no data.
    const struct { const char* tag; ByteString codigo; ByteString bytes; } casos[] = {
        {"<code128c>", "12345", cab(0x49, 5) + "12345"},
        {"<code128a>", "abc", cab(0x49, 3) + "abc"},
        {"<code128>", "{Aabc", cab(0x49, 3) + "abc"},
        {"<code128>", "{", cab(0x49, 0)},
        {"<ean8>", "1234567", cab(0x44, 7) + "1234567"},
        {"<std>", "99", "99"},
    };
    for (const auto& c : casos)
        EXPECT_TRUE(SameBytes(c.bytes, MontarCodBarrasSemSubtipo(c.tag, c.codigo, false, 0, 0))) << c.tag << c.codigo;
}

TEST_F(Epson, BarcodeAndQrCodeTakeTheComponentSettings) {
    // The component's settings replace the defaults: width 3, height 100 (0x64) and the text shown
    // (GS H 2).
    pp.ConfigBarras().SetMostrarCodigo(true);
    pp.ConfigBarras().SetLarguraLinha(3);
    pp.ConfigBarras().SetAltura(100);
    EXPECT_TRUE(SameBytes(Bytes({0x1D, 0x77, 3, 0x1D, 0x68, 100, 0x1D, 0x48, 2, 0x1D, 0x6B, 0x44, 2}) + "12",
                          epson.ComandoCodBarras("<ean8>", "12")));

    // Five GS ( k functions: model (0x32 by default), module size 4, error level 0x30, store with
    // pL pH = length + 3 = 6, then print.
    EXPECT_TRUE(SameBytes(Bytes({0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41, 0x32, 0x00,
                                 0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x04,
                                 0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x30,
                                 0x1D, 0x28, 0x6B, 0x06, 0x00, 0x31, 0x50, 0x30, 0x41, 0x42, 0x43,
                                 0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30}),
                          epson.ComandoQrCode("ABC")));
    // Tipo 1 gives the model byte 0x31, module width 16 gives 0x10 and error level 3 gives 0x33.
    pp.ConfigQRCode().SetTipo(1);
    pp.ConfigQRCode().SetLarguraModulo(16);
    pp.ConfigQRCode().SetErrorLevel(3);
    // 300 + 3 = 303 = 0x012F, sent low byte first as 0x2F 0x01.
    const ByteString longo(300, 'z');
    EXPECT_TRUE(SameBytes(Bytes({0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41, 0x31, 0x00,
                                 0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, 0x10,
                                 0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x33,
                                 0x1D, 0x28, 0x6B, 0x2F, 0x01, 0x31, 0x50, 0x30}) +
                              longo + Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30}),
                          epson.ComandoQrCode(longo)));
    // 65533 + 3 = 65536 no longer fits the two length bytes, so this size is refused.
    EXPECT_EQ(Erro<EPosPrinterException>([&] { epson.ComandoQrCode(ByteString(65533, 'z')); }), "QRCode muito grande");
}

TEST_F(Epson, PageModeRegion) {
    // The region goes out as ESC W with each number low byte first: 10 gives 0A 00, 300 gives 2C
    // 01, 512 gives 00 02, 1000 gives E8 03.
    TConfigModoPagina& c = pp.ConfigModoPagina();
    c.SetEsquerda(10);
    c.SetTopo(300);
    c.SetLargura(512);
    c.SetAltura(1000);
    const ByteString regiao = Bytes({0x1B, 0x57, 0x0A, 0x00, 0x2C, 0x01, 0x00, 0x02, 0xE8, 0x03});
    // Direction codes for ESC T; 7 is no known direction and falls back to 0.
    const std::pair<int, unsigned char> direcoes[] = {{dirEsquerdaParaDireita, 0}, {dirTopoParaBaixo, 3},
                                                      {dirDireitaParaEsquerda, 2}, {dirBaixoParaTopo, 1}, {7, 0}};
    for (auto [direcao, d] : direcoes) {
        c.SetDirecao(static_cast<TPosDirecao>(direcao));
        // Each configuration is ESC T with the direction, the spacing command (ESC 2 while spacing
        // is 0), then the region.
        EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x54, d, 0x1B, 0x32}) + regiao, epson.ComandoConfiguraModoPagina())) << direcao;
    }
    c.SetEspacoEntreLinhas(40);
    // A page-mode spacing of 40 switches to ESC 3 0x28.
    EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x54, 0x00, 0x1B, 0x33, 0x28}) + regiao, epson.ComandoConfiguraModoPagina()));
}

TEST_F(Epson, NvLogosUseTheKeyCodes) {
    TConfigLogo& logo = pp.ConfigLogo();
    logo.SetKeyCode1('A');
    logo.SetKeyCode2('B');
    logo.SetFatorX(2);
    logo.SetFatorY(1);
    // GS ( L printing the NV graphic with key codes 'A' and 'B' and scale factors 2 and 1; pL pH =
    // 6 counts the bytes after them.
    EXPECT_TRUE(SameBytes(Bytes({0x1D, 0x28, 0x4C, 0x06, 0x00, 0x30, 0x45, 0x41, 0x42, 0x02, 0x01}), epson.ComandoLogo()));
    // Erasing takes only the two key codes, so pL pH = 4.
    EXPECT_TRUE(SameBytes(Bytes({0x1D, 0x28, 0x4C, 0x04, 0x00, 0x30, 0x42, 0x41, 0x42}), epson.ComandoApagarLogo()));
    // 12 x 2 picture: 2 bytes a row.
    EXPECT_TRUE(SameBytes(Bytes({0x1D, 0x38, 0x4C, 0x10, 0x00, 0x00, 0x00, 0x30, 0x43, 0x30, 0x41, 0x42, 0x01,
                                 0x0C, 0x00, 0x02, 0x00, 0x31, 0xFF, 0xF0, 0x80, 0x10, 0x01}),
                          epson.ComandoGravarLogoRasterStr(Bytes({0xFF, 0xF0, 0x80, 0x10}), 12, 2)));

    // Each key code must lie in 32..126; KeyCode1 is checked first, so 5 and 5 report KeyCode1,
    // and all three builders give the same message.
    const struct { int kc1, kc2; const char* erro; } invalidos[] = {
        {31, 'B', "KeyCode1 deve estar entre 32 a 126"}, {127, 'B', "KeyCode1 deve estar entre 32 a 126"},
        {'A', 200, "KeyCode2 deve estar entre 32 a 126"}, {5, 5, "KeyCode1 deve estar entre 32 a 126"},
    };
    for (const auto& c : invalidos) {
        logo.SetKeyCode1(static_cast<std::uint8_t>(c.kc1));
        logo.SetKeyCode2(static_cast<std::uint8_t>(c.kc2));
        EXPECT_EQ(Erro<EPosPrinterException>([&] { epson.ComandoLogo(); }), c.erro);
        EXPECT_EQ(Erro<EPosPrinterException>([&] { epson.ComandoApagarLogo(); }), c.erro);
        EXPECT_EQ(Erro<EPosPrinterException>([&] { epson.ComandoGravarLogoRasterStr("\x01"s, 8, 1); }), c.erro);
    }
}

TEST_F(Epson, LegacyLogosWhenKeyCode2IsZero) {
    TConfigLogo& logo = pp.ConfigLogo();
    // A KeyCode2 of 0 switches the logo builders to FS p and FS q.
    logo.SetKeyCode2(0);
    logo.SetKeyCode1('1');
    // Position 1 comes from KeyCode1 '1'; the mode byte follows the factors: both 1 give 0, FatorX
    // 2 gives 1, then FatorY 3 with FatorX 2 gives 3.
    EXPECT_TRUE(SameBytes(Bytes({0x1C, 0x70, 0x01, 0x00}), epson.ComandoLogo()));
    logo.SetFatorX(2);
    EXPECT_TRUE(SameBytes(Bytes({0x1C, 0x70, 0x01, 0x01}), epson.ComandoLogo()));
    logo.SetFatorY(3);
    EXPECT_TRUE(SameBytes(Bytes({0x1C, 0x70, 0x01, 0x03}), epson.ComandoLogo()));
    // A raw byte 1 gives position 1, just as the character '1' does.
    logo.SetKeyCode1(1);
    EXPECT_TRUE(SameBytes(Bytes({0x1C, 0x70, 0x01, 0x03}), epson.ComandoLogo()));

    // Erasing writes one 1 x 1 image (xL xH yL yH = 1 0 1 0) of 8 zero bytes.
    EXPECT_TRUE(SameBytes(Bytes({0x1C, 0x71, 0x01, 0x01, 0x00, 0x01, 0x00}) + ByteString(8, '\0'),
                          epson.ComandoApagarLogo()));
    // 2 x 10 picture: dots at (row 0, col 0), (row 9, col 1). y = 2, one column of 2 bytes each.
    ByteString esperado = Bytes({0x1C, 0x71, 0x01, 0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0x40});
    // x = 2 and y = 2 give 8 × 2 × 2 = 32 data bytes; four carry dots and the other 28 are zero.
    esperado.append(8 * 2 * 2 - 4, '\0');
    ByteString raster(10, '\0');
    raster[0] = '\x80';
    raster[9] = '\x40';
    EXPECT_TRUE(SameBytes(esperado, epson.ComandoGravarLogoRasterStr(raster, 2, 10)));

    // FS q holds only position 1, so writing or erasing with KeyCode1 '2' fails, while printing
    // position 2 with FS p still works.
    const std::string erro = "PosPrinter gravando Logo em modo Legado (FS q), somente aceita a posição \"1\"";
    logo.SetKeyCode1('2');
    EXPECT_EQ(Erro<EPosPrinterException>([&] { epson.ComandoGravarLogoRasterStr(raster, 2, 10); }), erro);
    EXPECT_EQ(Erro<EPosPrinterException>([&] { epson.ComandoApagarLogo(); }), erro);
    EXPECT_TRUE(SameBytes(Bytes({0x1C, 0x70, 0x02, 0x03}), epson.ComandoLogo()));
}

TEST_F(Epson, RasterPictureAsNvGraphicsOrColumnBands) {
    // 10 x 2 picture, 2 bytes a row.
    const ByteString raster = Bytes({0xFF, 0xC0, 0x80, 0x40});
    // A GS 8 L store followed by a GS ( L print; the length 0x0E counts 10 header bytes plus the 4
    // raster bytes, and width 10 and height 2 go out low byte first.
    EXPECT_TRUE(SameBytes(Bytes({0x1D, 0x38, 0x4C, 0x0E, 0x00, 0x00, 0x00, 0x30, 0x70, 0x30, 0x01, 0x01, 0x31,
                                 0x0A, 0x00, 0x02, 0x00, 0xFF, 0xC0, 0x80, 0x40,
                                 0x1D, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32}),
                          epson.ComandoImprimirImagemRasterStr(raster, 10, 2)));

    // ESC * 33 takes 3 bytes a column even for a picture of 2 rows.
    pp.ConfigLogo().SetKeyCode2(0);
    ByteString colunas;
    // Row 0 is FF C0, all 10 columns; row 1 is 80 40, columns 0 and 9; each column is three bytes,
    // with its top two bits for rows 0 and 1.
    for (int c = 0; c < 10; ++c) {
        unsigned char topo = 0x80;                 // row 0 is printed in every column
        if (c == 0 || c == 9) topo |= 0x40;        // row 1 at columns 0 and 9
        colunas += static_cast<char>(topo);
        colunas += ByteString(2, '\0');
    }
    // ESC * 33 with nL nH = 10 columns, then a line feed ends the band.
    const ByteString bandas = Bytes({0x1B, 0x2A, 0x21, 0x0A, 0x00}) + colunas + "\n";
    // The spacing commands come from the owner's current command set.
    TPosPrinterClass& atual = pp.PosPrinter();
    // ESC 3 16 comes before the band and the default spacing after it.
    EXPECT_TRUE(SameBytes(atual.ComandoEspacoEntreLinhas(16) + bandas + atual.ComandoEspacoEntreLinhas(0),
                          epson.ComandoImprimirImagemRasterStr(raster, 10, 2)));
}

TEST(ComandoImagemColunas, BandsOf24DotsBetweenSpacingCommands) {
    TPosPrinter pp;
    pp.SetModelo(ppEscPosEpson);
    ASSERT_NE(dynamic_cast<TEscPosEpson*>(&pp.PosPrinter()), nullptr);
    // Spacing 30 must be restored after the picture as ESC 3 0x1E.
    pp.SetEspacoEntreLinhas(30);
    // 8 x 25: row 0 and row 24 printed at column 7.
    ByteString raster(25, '\0');
    raster[0] = '\x01';
    raster[24] = '\x01';
    // 25 rows need two 24-dot bands; row 24 is the top dot of the second band.
    ByteString primeira(24, '\0'), segunda(24, '\0');
    // Column 7 starts at byte 7 × 3 of its band, and 0x80 is its top dot.
    primeira[7 * 3] = '\x80';
    segunda[7 * 3] = '\x80';
    const ByteString esperado = Bytes({0x1B, 0x33, 0x10}) + Bytes({0x1B, 0x2A, 0x21, 0x08, 0x00}) + primeira + "\n" +
                                Bytes({0x1B, 0x2A, 0x21, 0x08, 0x00}) + segunda + "\n" + Bytes({0x1B, 0x33, 0x1E});
    EXPECT_TRUE(SameBytes(esperado, ComandoImagemColunas(pp, raster, 8)));
}

// A serial printer on a pseudo-terminal answering DLE EOT n with the bytes of `respostas`
// (no answer for a missing n).
class ImpressoraSerial {
public:
    // FThread is declared after FPty and FRespostas, so both exist before Responder starts.
    explicit ImpressoraSerial(std::map<int, unsigned char> respostas)
        : FRespostas(std::move(respostas)), FThread([this] { Responder(); }) {}
    // The thread ends after three queries or the first short read, so join waits at most about 3 ×
    // 1.5 s.
    ~ImpressoraSerial() { FThread.join(); }
    const std::string& Porta() const { return FPty.SlavePath(); }

private:
    void Responder() {
        for (int i = 0; i < 3; ++i) {
            // Each query is the three bytes DLE EOT n; fewer within 1.5 s ends the answering.
            const ByteString q = FPty.ReadMaster(3, std::chrono::milliseconds(1500));
            if (q.size() < 3) return;
            // q[2] is n; a query with no entry in the map gets no answer.
            if (auto it = FRespostas.find(q[2]); it != FRespostas.end())
                FPty.WriteMaster(ByteString(1, static_cast<char>(it->second)));
        }
    }
    mesaflux::testing::PtyPair FPty;
    std::map<int, unsigned char> FRespostas;
    std::thread FThread;
};

TEST(EpsonLerStatus, ReadsTheThreeRealTimeQueries) {
    // Each row gives the answers to DLE EOT 1, 2 and 4 and the flags LerStatus must set from them.
    const struct { unsigned char s1, s2, s4; TPosPrinterStatus esperado; } casos[] = {
        {0x12, 0x12, 0x12, {stGavetaAberta}},
        {0x16, 0x12, 0x12, {}},
        {0x1E, 0x12, 0x12, {stOffLine}},
        {0x76, 0x12, 0x12, {stErro, stImprimindo}},
        {0x16, 0x7E, 0x12, {stTampaAberta, stImprimindo, stSemPapel, stErro}},
        {0x16, 0x12, 0x1E, {stPoucoPapel}},
        {0x16, 0x12, 0x72, {stSemPapel}},
        {0x16, 0x12, 0x52, {}},  // bit 5 alone is not the paper end
    };
    for (const auto& c : casos) {
        TPosPrinter pp;
        TEscPosEpson epson(pp);
        // A new pseudo-terminal for each case, so no answer is left over from the previous one.
        ImpressoraSerial impressora({{1, c.s1}, {2, c.s2}, {4, c.s4}});
        pp.SetPorta(impressora.Porta());
        TPosPrinterStatus status;
        epson.LerStatus(status);
        EXPECT_EQ(StatusParaTexto(status), StatusParaTexto(c.esperado)) << std::hex << int(c.s1) << " " << int(c.s2)
                                                                        << " " << int(c.s4);
        // Closes the port while the pseudo-terminal still exists; impressora is destroyed before
        // pp at the end of the iteration.
        pp.Desativar();
    }
}

TEST(EpsonLerStatus, SilenceSetsNoFlagAndErrorsBecomeReadErrors) {
    {
        TPosPrinter pp;
        TEscPosEpson epson(pp);
        // There is no entry for 2, so that query is left unanswered.
        ImpressoraSerial impressora({{1, 0x12}, {4, 0x1E}});  // DLE EOT 2 unanswered
        pp.SetPorta(impressora.Porta());
        TPosPrinterStatus status;
        epson.LerStatus(status);
        // The flag found before the silence stays; the silent query adds none. Whether the
        // device reports the silence as an error (ending the reading) is the device's call.
        const std::string s = StatusParaTexto(status);
        EXPECT_TRUE(s == StatusParaTexto({stGavetaAberta, stErroLeitura}) ||
                    s == StatusParaTexto({stGavetaAberta, stPoucoPapel}))
            << s;
        pp.Desativar();
    }
    TPosPrinter pp;
    TEscPosEpson epson(pp);
    // A pseudo-terminal path that does not exist, so the read fails.
    pp.SetPorta("/dev/pts/987654");
    // Flags already set stay; LerStatus only adds stErroLeitura and does not throw.
    TPosPrinterStatus status{stOffLine};
    EXPECT_NO_THROW(epson.LerStatus(status));
    EXPECT_EQ(StatusParaTexto(status), StatusParaTexto({stOffLine, stErroLeitura}));
}

TEST(EpsonLerInfo, AsksMakerFirmwareModelSerialAndCutter) {
    mesaflux::testing::VirtualPrinterFixture vp;
    // The answers to the 'B', 'A', 'C' and 'D' queries become maker, firmware, model and serial,
    // each line ended by CRLF.
    vp->SetInfo('B', "EPSON");
    vp->SetInfo('A', "30.07 ESC/POS");
    vp->SetInfo('C', "TM-T20X");
    vp->SetInfo('D', "X4ZA123456");
    // Type id 0x02 reports a cutter and 0x00 none.
    vp->SetTypeId(0x02);
    TPosPrinter pp;
    TEscPosEpson epson(pp);
    pp.SetPorta(vp.PortaTCP());
    pp.Ativar();
    EXPECT_EQ(epson.LerInfo(),
              "Fabricante=EPSON\r\nFirmware=30.07 ESC/POS\r\nModelo=TM-T20X\r\nSerial=X4ZA123456\r\nGuilhotina=1\r\n");
    vp->SetTypeId(0x00);
    EXPECT_NE(epson.LerInfo().find("Guilhotina=0\r\n"), std::string::npos);
    pp.Desativar();
}

TEST(EpsonFimAFim, CentredBoldTicketWithCut) {
    TempDir dir;
    TPosPrinter pp;
    pp.SetModelo(ppEscPosEpson);
    ASSERT_NE(dynamic_cast<TEscPosEpson*>(&pp.PosPrinter()), nullptr);
    // A FILE: port writes the bytes to a file, so the output can be compared byte for byte.
    pp.SetPorta("FILE:" + (dir / "saida.bin").string());
    pp.SetColunasFonteNormal(48);
    pp.SetPaginaDeCodigo(pc850);
    pp.SetEspacoEntreLinhas(0);
    pp.SetLinhasEntreCupons(0);
    pp.SetCortaPapel(true);
    pp.SetTipoCorte(ctTotal);
    pp.Ativar();
    pp.Buffer().SetText("<ce><n>MESA 5</n></ce>\r\n</corte>");
    pp.Imprimir("", false, true, true, 1);
    pp.Desativar();
    // ESC 2 for spacing 0 and ESC t 2 for pc850 come first; the centred bold line has 18 spaces on
    // each side, and </corte> gives GS V 0, the full cut.
    const ByteString esperado = Bytes({0x1B, 0x32, 0x1B, 0x74, 0x02}) + ByteString(18, ' ') + Bytes({0x1B, 0x21, 0x08}) +
                                "MESA 5" + Bytes({0x1B, 0x21, 0x00}) + ByteString(18, ' ') + "\n" +
                                Bytes({0x1D, 0x56, 0x00}) + "\n";
    EXPECT_TRUE(SameBytes(esperado, ReadFile(dir / "saida.bin")));
}

}  // namespace
