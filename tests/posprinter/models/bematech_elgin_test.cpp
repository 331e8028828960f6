// The Bematech and Elgin command sets: exact bytes of the table and the builders, tags
// through the component, and status and information read from the virtual TCP printer.
#include "posprinter/models/esc_bematech.h"
#include "posprinter/models/esc_elgin.h"

#include "posprinter/esc_pos_epson.h"
#include "posprinter/pos_printer.h"
#include "posprinter/pos_printer_exception.h"
#include "posprinter/tag_processor.h"
#include "support/error_text.h"
#include "support/hex_bytes.h"
#include "support/temp_dir.h"
#include "support/virtual_printer_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using mesaflux::ByteString;
using mesaflux::testing::Erro;
using mesaflux::Bytes;
using mesaflux::testing::ReadFile;
using mesaflux::testing::SameBytes;
using mesaflux::testing::TempDir;
using mesaflux::testing::VirtualPrinterFixture;
using namespace mesaflux::posprinter;

namespace {

// A component with the model's command set, on a port when one is given.
struct Modelo {
    // Without a port the component is never activated, which is enough for tests that only build
    // command bytes.
    explicit Modelo(TPosPrinterModelo m, const std::string& porta = "") {
        pp.SetModelo(m);
        if (!porta.empty()) pp.SetPorta(porta);
    }
    // The command set that the chosen model gives the component.
    TPosPrinterClass& cls() { return pp.PosPrinter(); }
    ByteString Tags(const std::string& s) { return pp.TagProcessor().DecodificarTagsFormatacao(s); }
    TPosPrinter pp;
};

// The query the virtual printer is told to answer in the status and information tests; its reply
// is the five-byte answer read below.
const ByteString kQueryStatus = Bytes({0x1D, 0xF8, 0x31});

}  // namespace

TEST(EscBematech, CommandTableNameAndUnsupportedTags) {
    for (TPosPrinterModelo m : {ppEscBematech, ppEscVox}) {
        Modelo b(m);
        const TPosComandos& c = b.cls().Cmd();
        // Both models share this table. FonteB equals LigaCondensado, FonteA equals
        // DesligaCondensado, and the invert and page-mode entries are empty.
        struct { const char* campo; const ByteString& bytes; ByteString esperado; } casos[] = {
            {"Zera", c.Zera, Bytes({0x1B, 0x40})},
            {"PuloDeLinha", c.PuloDeLinha, Bytes({0x0A})},
            {"EspacoEntreLinhasPadrao", c.EspacoEntreLinhasPadrao, Bytes({0x1B, 0x32})},
            {"EspacoEntreLinhas", c.EspacoEntreLinhas, Bytes({0x1B, 0x33})},
            {"FonteNormal", c.FonteNormal, Bytes({0x1B, 0x21, 0x00, 0x1B, 0x48, 0x1B, 0x35})},
            {"FonteA", c.FonteA, Bytes({0x1B, 0x48})},
            {"FonteB", c.FonteB, Bytes({0x1B, 0x0F})},
            {"LigaNegrito", c.LigaNegrito, Bytes({0x1B, 0x45})},
            {"DesligaNegrito", c.DesligaNegrito, Bytes({0x1B, 0x46})},
            {"LigaExpandido", c.LigaExpandido, Bytes({0x1B, 0x57, 0x01})},
            {"DesligaExpandido", c.DesligaExpandido, Bytes({0x1B, 0x57, 0x00})},
            {"LigaAlturaDupla", c.LigaAlturaDupla, Bytes({0x1B, 0x64, 0x01})},
            {"DesligaAlturaDupla", c.DesligaAlturaDupla, Bytes({0x1B, 0x64, 0x00})},
            {"LigaSublinhado", c.LigaSublinhado, Bytes({0x1B, 0x2D, 0x01})},
            {"DesligaSublinhado", c.DesligaSublinhado, Bytes({0x1B, 0x2D, 0x00})},
            {"LigaInvertido", c.LigaInvertido, ""},
            {"DesligaInvertido", c.DesligaInvertido, ""},
            {"LigaItalico", c.LigaItalico, Bytes({0x1B, 0x34})},
            {"DesligaItalico", c.DesligaItalico, Bytes({0x1B, 0x35})},
            {"LigaCondensado", c.LigaCondensado, Bytes({0x1B, 0x0F})},
            {"DesligaCondensado", c.DesligaCondensado, Bytes({0x1B, 0x48})},
            {"AlinhadoEsquerda", c.AlinhadoEsquerda, Bytes({0x1B, 0x61, 0x00})},
            {"AlinhadoCentro", c.AlinhadoCentro, Bytes({0x1B, 0x61, 0x01})},
            {"AlinhadoDireita", c.AlinhadoDireita, Bytes({0x1B, 0x61, 0x02})},
            {"CorteTotal", c.CorteTotal, Bytes({0x1B, 0x77})},
            {"CorteParcial", c.CorteParcial, Bytes({0x1B, 0x6D})},
            {"Beep", c.Beep, Bytes({0x1B, 0x28, 0x41, 0x04, 0x00, 0x01, 0x02, 0x01, 0x00})},
            {"LigaModoPagina", c.LigaModoPagina, ""},
            {"DesligaModoPagina", c.DesligaModoPagina, ""},
            {"ImprimePagina", c.ImprimePagina, ""},
        };
        for (const auto& k : casos) EXPECT_TRUE(SameBytes(k.esperado, k.bytes)) << k.campo << " model " << m;
        // ppEscVox reports itself as "EscElgin".
        EXPECT_EQ(b.cls().ModeloStr(), m == ppEscBematech ? "EscBematech" : "EscElgin");
        // Tags with no command in this set are listed, in this order.
        EXPECT_EQ(b.pp.TagsNaoSuportadas(), (std::vector<std::string>{"<msi>", "<code128c>", "<mp>"}));
        // Exact comparison holds because 0.75 and 2.0 are exactly representable as doubles.
        EXPECT_EQ(b.cls().RazaoColunaFonte().Condensada, 0.75);
        EXPECT_EQ(b.cls().RazaoColunaFonte().Expandida, 2.0);
    }
}

TEST(EscBematech, InitialisationAndCodePages) {
    Modelo b(ppEscBematech);
    // Every result starts with the same four bytes, then the line spacing: 0 gives 1B 32, and 30
    // gives 1B 33 followed by 0x1E (30). pc850, pc437, pc860 and pcUTF8 then add a three-byte
    // selection, while pc1252, pc852 and pcNone add nothing.
    struct { TPosPaginaCodigo pagina; std::uint8_t espaco; ByteString esperado; } casos[] = {
        {pc850, 0, Bytes({0x1D, 0xF9, 0x20, 0x00, 0x1B, 0x32, 0x1B, 0x74, 0x02})},
        {pc1252, 0, Bytes({0x1D, 0xF9, 0x20, 0x00, 0x1B, 0x32})},
        {pc437, 30, Bytes({0x1D, 0xF9, 0x20, 0x00, 0x1B, 0x33, 0x1E, 0x1B, 0x74, 0x03})},
        {pc860, 0, Bytes({0x1D, 0xF9, 0x20, 0x00, 0x1B, 0x32, 0x1B, 0x74, 0x04})},
        {pcUTF8, 0, Bytes({0x1D, 0xF9, 0x20, 0x00, 0x1B, 0x32, 0x1B, 0x74, 0x08})},
        {pc852, 0, Bytes({0x1D, 0xF9, 0x20, 0x00, 0x1B, 0x32})},
        {pcNone, 0, Bytes({0x1D, 0xF9, 0x20, 0x00, 0x1B, 0x32})},
    };
    for (const auto& c : casos) {
        // Both settings are written on each pass, so no value carries over from the previous case.
        b.pp.SetPaginaDeCodigo(c.pagina);
        b.pp.SetEspacoEntreLinhas(c.espaco);
        EXPECT_TRUE(SameBytes(c.esperado, b.cls().ComandoInicializa())) << NomePaginaCodigo(c.pagina);
    }
    // ppEscVox builds the same initialisation for pc437.
    Modelo e(ppEscVox);
    e.pp.SetPaginaDeCodigo(pc437);
    EXPECT_TRUE(SameBytes(Bytes({0x1D, 0xF9, 0x20, 0x00, 0x1B, 0x32, 0x1B, 0x74, 0x03}), e.cls().ComandoInicializa()));
}

TEST(EscBematech, DrawerPulses) {
    // The last byte is the larger of the two times: 50 and 200 give 0xC8 (200), 120 and 30 give
    // 0x78 (120), and 90 and 10 give 0x5A (90). For Bematech, drawers 0 and 1 give the same
    // command and drawer 2 another. ppEscVox ignores the drawer number and adds 0x6E.
    struct { TPosPrinterModelo m; int gaveta; std::uint8_t on, off; ByteString esperado; } casos[] = {
        {ppEscBematech, 1, 50, 200, Bytes({0x1B, 0x76, 0xC8})},
        {ppEscBematech, 0, 50, 200, Bytes({0x1B, 0x76, 0xC8})},
        {ppEscBematech, 2, 50, 200, Bytes({0x1B, 0x80, 0xC8})},
        {ppEscBematech, 1, 120, 30, Bytes({0x1B, 0x76, 0x78})},
        {ppEscVox, 1, 50, 200, Bytes({0x1B, 0x76, 0x6E, 0xC8})},
        {ppEscVox, 2, 50, 200, Bytes({0x1B, 0x76, 0x6E, 0xC8})},
        {ppEscVox, 2, 90, 10, Bytes({0x1B, 0x76, 0x6E, 0x5A})},
    };
    for (const auto& c : casos) {
        Modelo b(c.m);
        b.pp.ConfigGaveta().SetTempoON(c.on);
        b.pp.ConfigGaveta().SetTempoOFF(c.off);
        EXPECT_TRUE(SameBytes(c.esperado, b.cls().ComandoGaveta(c.gaveta))) << c.m << " drawer " << c.gaveta;
    }
}

TEST(EscBematech, QrCodes) {
    // For Bematech, the level goes in the fourth byte and the module width, doubled, in the fifth
    // (4 gives 0x08, 16 gives 0x20). The type changes nothing, and the data length follows low
    // byte first (3 gives 03 00). For ppEscVox, the width and type go in the fourth and sixth
    // bytes, and the data is prefixed with a level letter (L, M, Q or H for 0 to 3) plus "A," and
    // ends with a zero byte.
    struct { TPosPrinterModelo m; int nivel, modulo, tipo; ByteString esperado; } casos[] = {
        {ppEscBematech, 0, 4, 2, Bytes({0x1D, 0x6B, 0x51, 0x00, 0x08, 0x00, 0x01, 0x03, 0x00}) + "ABC"},
        {ppEscBematech, 3, 16, 1, Bytes({0x1D, 0x6B, 0x51, 0x03, 0x20, 0x00, 0x01, 0x03, 0x00}) + "ABC"},
        {ppEscVox, 0, 4, 2, Bytes({0x1D, 0x6F, 0x00, 0x04, 0x00, 0x02, 0x1D, 0x6B, 0x0B}) + "LA,ABC" + Bytes({0x00})},
        {ppEscVox, 1, 6, 1, Bytes({0x1D, 0x6F, 0x00, 0x06, 0x00, 0x01, 0x1D, 0x6B, 0x0B}) + "MA,ABC" + Bytes({0x00})},
        {ppEscVox, 2, 4, 2, Bytes({0x1D, 0x6F, 0x00, 0x04, 0x00, 0x02, 0x1D, 0x6B, 0x0B}) + "QA,ABC" + Bytes({0x00})},
        {ppEscVox, 3, 4, 2, Bytes({0x1D, 0x6F, 0x00, 0x04, 0x00, 0x02, 0x1D, 0x6B, 0x0B}) + "HA,ABC" + Bytes({0x00})},
    };
    for (const auto& c : casos) {
        Modelo b(c.m);
        b.pp.ConfigQRCode().SetErrorLevel(c.nivel);
        b.pp.ConfigQRCode().SetLarguraModulo(c.modulo);
        b.pp.ConfigQRCode().SetTipo(c.tipo);
        EXPECT_TRUE(SameBytes(c.esperado, b.cls().ComandoQrCode("ABC"))) << c.m << " level " << c.nivel;
    }
    // The two-byte length: 300 bytes are 2C 01.
    Modelo b(ppEscBematech);
    const ByteString longo(300, 'x');
    EXPECT_TRUE(SameBytes(Bytes({0x1D, 0x6B, 0x51, 0x00, 0x08, 0x00, 0x01, 0x2C, 0x01}) + longo,
                          b.cls().ComandoQrCode(longo)));
    // Data the length field cannot hold is refused instead of being cut by the printer.
    EXPECT_EQ(Erro<EPosPrinterException>([&] { b.cls().ComandoQrCode(ByteString(0x10000, 'x')); }), "QRCode muito grande");
}

TEST(EscBematech, BarcodesAsPlainCode128) {
    Modelo b(ppEscBematech);
    b.pp.ConfigBarras().SetMostrarCodigo(true);
    b.pp.ConfigBarras().SetLarguraLinha(3);
    b.pp.ConfigBarras().SetAltura(80);
    // The prefix follows the configured width 3 and height 80 (0x50) and the shown-code option,
    // and is the same for every supported code.
    const ByteString cabeca = Bytes({0x1D, 0x77, 0x03, 0x1D, 0x68, 0x50, 0x1D, 0x48, 0x02, 0x1D, 0x6B});
    // All Code 128 tags go out with the same subtype and a length byte, and a leading "{A" is
    // dropped, so "{A12" sends length 2 and "12". EAN-13 uses its own subtype with length 0x0C
    // (12). code11 comes back as its bare data with no command bytes.
    struct { const char* tag; ByteString codigo; ByteString esperado; } casos[] = {
        {"<code128>", "AB12", cabeca + Bytes({0x49, 0x04}) + "AB12"},
        {"<code128a>", "AB12", cabeca + Bytes({0x49, 0x04}) + "AB12"},
        {"<code128c>", "1234", cabeca + Bytes({0x49, 0x04}) + "1234"},
        {"<code128>", "{A12", cabeca + Bytes({0x49, 0x02}) + "12"},
        {"<ean13>", "123456789012", cabeca + Bytes({0x43, 0x0C}) + "123456789012"},
        {"<code11>", "123", "123"},
    };
    for (const auto& c : casos) EXPECT_TRUE(SameBytes(c.esperado, b.cls().ComandoCodBarras(c.tag, c.codigo))) << c.tag;
    Modelo e(ppEscVox);
    // For ppEscVox with default settings, Code 128 B equals the shared builder called with the
    // code hidden and both sizes 0.
    EXPECT_TRUE(SameBytes(MontarCodBarrasSemSubtipo("<code128b>", "x1", false, 0, 0),
                          e.cls().ComandoCodBarras("<code128b>", "x1")));
}

TEST(EscBematech, LogoPrintStoreAndErase) {
    // Two digit characters read as a number ('1','2' gives 12, '0','7' gives 7), and a digit
    // followed by 0 gives that digit. The raw value 5 stays 5 and 'A' with 0 stays 0x41, while two
    // spaces and '1','A' both give 1. The scale pairs (1,1), (2,1), (1,2) and (3,3) give the last
    // byte 0 to 3.
    struct { std::uint8_t kc1, kc2, fx, fy; ByteString esperado; } casos[] = {
        {'1', '2', 1, 1, Bytes({0x1C, 0x70, 12, 0x00})},
        {'0', '7', 2, 1, Bytes({0x1C, 0x70, 7, 0x01})},
        {' ', ' ', 1, 2, Bytes({0x1C, 0x70, 1, 0x02})},  // not a number: logo 1
        {'1', 'A', 3, 3, Bytes({0x1C, 0x70, 1, 0x03})},
        {'5', 0, 1, 1, Bytes({0x1C, 0x70, 5, 0x00})},  // a digit character stands for its number
        {5, 0, 1, 1, Bytes({0x1C, 0x70, 5, 0x00})},
        {'A', 0, 1, 1, Bytes({0x1C, 0x70, 0x41, 0x00})},
    };
    for (TPosPrinterModelo m : {ppEscBematech, ppEscVox}) {
        Modelo b(m);
        for (const auto& c : casos) {
            b.pp.ConfigLogo().SetKeyCode1(c.kc1);
            b.pp.ConfigLogo().SetKeyCode2(c.kc2);
            b.pp.ConfigLogo().SetFatorX(c.fx);
            b.pp.ConfigLogo().SetFatorY(c.fy);
            EXPECT_TRUE(SameBytes(c.esperado, b.cls().ComandoLogo())) << int(c.kc1) << "," << int(c.kc2);
        }

        // Store and erase: only logo 1 by the numbers 1 and 0, not by the characters.
        const ByteString raster = Bytes({0xF0, 0x0F});  // 8 x 2 dots
        // The character '1', a space as second code and logo 2 are all refused, with one message
        // for both builders.
        for (auto [kc1, kc2] : {std::pair<int, int>{'1', 0}, {1, 32}, {32, 32}, {2, 0}}) {
            b.pp.ConfigLogo().SetKeyCode1(static_cast<std::uint8_t>(kc1));
            b.pp.ConfigLogo().SetKeyCode2(static_cast<std::uint8_t>(kc2));
            EXPECT_EQ(Erro<EPosPrinterException>([&] { b.cls().ComandoGravarLogoRasterStr(raster, 8, 2); }),
                      "Bematech apenas aceitas KeyCode1=1, KeyCode2=0");
            EXPECT_EQ(Erro<EPosPrinterException>([&] { b.cls().ComandoApagarLogo(); }), "Bematech apenas aceitas KeyCode1=1, KeyCode2=0");
        }
        // In the store below, row 0 (0xF0) lights the first four columns and row 1 (0x0F) the last
        // four. The columns therefore read 0x80 four times, then 0x40 four times, with the top dot
        // in the high bit.
        b.pp.ConfigLogo().SetKeyCode1(1);
        b.pp.ConfigLogo().SetKeyCode2(0);
        // FS q 1, 8 columns of 1 byte (the top two rows), padded to 8 x y x width bytes.
        EXPECT_TRUE(SameBytes(Bytes({0x1C, 0x71, 0x01, 0x08, 0x00, 0x01, 0x00, 0x80, 0x80, 0x80, 0x80, 0x40, 0x40, 0x40,
                                     0x40}) + ByteString(56, '\0'),
                              b.cls().ComandoGravarLogoRasterStr(raster, 8, 2)));
        // Erasing uses the same command as storing, with width 1 and zero data.
        EXPECT_TRUE(SameBytes(Bytes({0x1C, 0x71, 0x01, 0x01, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}),
                              b.cls().ComandoApagarLogo()));
    }
}

TEST(EscBematech, ImagesAlwaysGoAsColumnBands) {
    // Whatever the key codes (Epson would switch to a raster command for these).
    Modelo b(ppEscBematech);
    b.pp.ConfigLogo().SetKeyCode1('A');
    b.pp.ConfigLogo().SetKeyCode2('B');
    // The single 0x80 byte of a 2 x 1 image becomes 2 columns of 3 bytes after the width 02 00,
    // and only the first column's first byte is set. The spacing is changed before the band and
    // set back to EspacoEntreLinhasPadrao (1B 32) after the line feed.
    ByteString esperado = Bytes({0x1B, 0x33, 0x10, 0x1B, 0x2A, 0x21, 0x02, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A,
                                 0x1B, 0x32});
    EXPECT_TRUE(SameBytes(esperado, b.cls().ComandoImprimirImagemRasterStr(Bytes({0x80}), 2, 1)));
}

TEST(EscBematech, TicketThroughTheComponent) {
    TempDir dir;
    struct { TPosPrinterModelo m; ByteString gaveta; } casos[] = {
        {ppEscBematech, Bytes({0x1B, 0x76, 0xC8})},
        {ppEscVox, Bytes({0x1B, 0x76, 0x6E, 0xC8})},
    };
    for (const auto& c : casos) {
        // One file per model, named by its enum value, so the two runs don't overwrite each other.
        const auto arquivo = dir / ("t" + std::to_string(c.m) + ".bin");
        Modelo b(c.m, "FILE:" + arquivo.string());
        // With no lines between tickets, the file ends right after the last tag's newline.
        b.pp.SetLinhasEntreCupons(0);
        b.pp.Ativar();
        b.pp.Imprimir("<n>a</n><c>b</c><e>c</e><a>d</a><s>e</s><i>f</i><in>g</in>\n</ce>h</fn></fb></fa>\n"
                      "</beep></abre_gaveta></logo></corte_parcial></corte_total></mp>\n");
        b.pp.Desativar();
        // <in> and </mp> add nothing, because those table entries are empty. </fn>, </fb> and
        // </fa> give FonteNormal, FonteB and FonteA, and </logo> gives logo 1 with scale byte 0.
        // Only the drawer bytes differ between the models, and the initialisation equals the
        // pc850, spacing 0 row of InitialisationAndCodePages.
        const ByteString esperado =
            Bytes({0x1D, 0xF9, 0x20, 0x00, 0x1B, 0x32, 0x1B, 0x74, 0x02}) +                    // initialisation
            Bytes({0x1B, 0x45}) + "a" + Bytes({0x1B, 0x46}) + Bytes({0x1B, 0x0F}) + "b" + Bytes({0x1B, 0x48}) +  //
            Bytes({0x1B, 0x57, 0x01}) + "c" + Bytes({0x1B, 0x57, 0x00}) + Bytes({0x1B, 0x64, 0x01}) + "d" +
            Bytes({0x1B, 0x64, 0x00}) + Bytes({0x1B, 0x2D, 0x01}) + "e" + Bytes({0x1B, 0x2D, 0x00}) + Bytes({0x1B, 0x34}) + "f" +
            Bytes({0x1B, 0x35}) + "g\n" + Bytes({0x1B, 0x61, 0x01}) + "h" + Bytes({0x1B, 0x21, 0x00, 0x1B, 0x48, 0x1B, 0x35}) +
            Bytes({0x1B, 0x0F, 0x1B, 0x48}) + "\n" + Bytes({0x1B, 0x28, 0x41, 0x04, 0x00, 0x01, 0x02, 0x01, 0x00}) +
            c.gaveta + Bytes({0x1C, 0x70, 0x01, 0x00}) + Bytes({0x1B, 0x6D}) + Bytes({0x1B, 0x77}) + "\n";
        EXPECT_TRUE(SameBytes(esperado, ReadFile(arquivo))) << c.m;
    }
}

TEST(EscBematech, StatusFromTheFiveByteAnswer) {
    VirtualPrinterFixture vp;
    // Byte 0 with 0x04 or 0x10 reports printing, and with 0x08 offline. Byte 1 is quiet at 0x90;
    // 0x02 reports little paper, 0x04 or 0x20 no paper, and 0x40 an error. An open drawer shows
    // when 0x10 is clear and an open cover when 0x80 is clear. FF 46 sets every flag, since 0x46
    // holds 0x40, 0x04 and 0x02 and leaves both 0x10 and 0x80 clear.
    struct { ByteString resposta; TPosPrinterStatus esperado; } casos[] = {
        {Bytes({0x00, 0x90, 0x00, 0x00, 0x00}), {}},
        {Bytes({0x04, 0x90, 0x00, 0x00, 0x00}), {stImprimindo}},
        {Bytes({0x08, 0x90, 0x00, 0x00, 0x00}), {stOffLine}},
        {Bytes({0x10, 0x90, 0x00, 0x00, 0x00}), {stImprimindo}},
        {Bytes({0x00, 0x92, 0x00, 0x00, 0x00}), {stPoucoPapel}},
        {Bytes({0x00, 0x94, 0x00, 0x00, 0x00}), {stSemPapel}},
        {Bytes({0x00, 0xB0, 0x00, 0x00, 0x00}), {stSemPapel}},
        {Bytes({0x00, 0x80, 0x00, 0x00, 0x00}), {stGavetaAberta}},
        {Bytes({0x00, 0xD0, 0x00, 0x00, 0x00}), {stErro}},
        {Bytes({0x00, 0x10, 0x00, 0x00, 0x00}), {stTampaAberta}},
        {Bytes({0xFF, 0x46, 0xFF, 0xFF, 0xFF}),
         {stImprimindo, stOffLine, stPoucoPapel, stSemPapel, stGavetaAberta, stErro, stTampaAberta}},
        {Bytes({0x00, 0x90, 0x00}), {stErroLeitura}},  // short answer: the read times out
    };
    for (const auto& c : casos) {
        vp->SetAnswer(kQueryStatus, c.resposta);
        Modelo b(ppEscBematech, vp.PortaTCP());
        const TPosPrinterStatus st = b.pp.LerStatusImpressora(1);
        EXPECT_EQ(st, c.esperado) << mesaflux::testing::HexDump(c.resposta) << ": " << StatusParaTexto(st);
    }
    // With no answer and the printer silent, the read returns stErroLeitura instead of throwing.
    vp->SetAnswer(kQueryStatus, "");
    vp->SetSilent(true);
    Modelo b(ppEscBematech, vp.PortaTCP());
    EXPECT_EQ(b.pp.LerStatusImpressora(1), TPosPrinterStatus{stErroLeitura});
}

TEST(EscBematech, InformationQueries) {
    VirtualPrinterFixture vp;
    // Model, serial and firmware each come from their own query, told apart by the last byte.
    vp->SetAnswer(Bytes({0x1D, 0xF9, 0x27, 0x00}), "MP-4200 TH");
    vp->SetAnswer(Bytes({0x1D, 0xF9, 0x27, 0x01}), "4200SN0042");
    vp->SetAnswer(Bytes({0x1D, 0xF9, 0x27, 0x03}), "012");
    // Byte 2 of the status answer decides Guilhotina: 0x00 gives 1 and 0x04 gives 0. Both models
    // build the same lines in the same order.
    for (auto [terceiro, guilhotina] : {std::pair<unsigned char, const char*>{0x00, "1"}, {0x04, "0"}}) {
        vp->SetAnswer(kQueryStatus, Bytes({0x00, 0x90, terceiro, 0x00, 0x00}));
        for (TPosPrinterModelo m : {ppEscBematech, ppEscVox}) {
            Modelo b(m, vp.PortaTCP());
            EXPECT_EQ(b.pp.LerInfoImpressora(),
                      std::string("Modelo=MP-4200 TH\r\nSerial=4200SN0042\r\nFirmware=012\r\nGuilhotina=") +
                          guilhotina + "\r\n");
        }
    }
    // A model name that does not come is a device error for the caller.
    vp->SetAnswer(Bytes({0x1D, 0xF9, 0x27, 0x00}), "");
    // An empty model answer makes LerInfoImpressora throw instead of returning a line with an
    // empty value.
    Modelo b(ppEscBematech, vp.PortaTCP());
    EXPECT_ANY_THROW(b.pp.LerInfoImpressora());
}

TEST(EscElgin, StatusFromTheEnqByte) {
    VirtualPrinterFixture vp;
    // 0x09 is the quiet byte. Clearing 0x01 reports offline and clearing 0x08 an open cover, while
    // setting 0x02 reports no paper, 0x04 an open drawer and 0x10 little paper. 0x16 does all five
    // at once.
    struct { unsigned char byte; TPosPrinterStatus esperado; } casos[] = {
        {0x09, {}},
        {0x08, {stOffLine}},
        {0x0B, {stSemPapel}},
        {0x0D, {stGavetaAberta}},
        {0x01, {stTampaAberta}},
        {0x19, {stPoucoPapel}},
        {0x16, {stOffLine, stSemPapel, stGavetaAberta, stTampaAberta, stPoucoPapel}},
    };
    for (const auto& c : casos) {
        // The answer is tied to the single byte 0x05, the status query this set sends.
        vp->SetAnswer(Bytes({0x05}), Bytes({c.byte}));
        Modelo e(ppEscVox, vp.PortaTCP());
        const TPosPrinterStatus st = e.pp.LerStatusImpressora(1);
        EXPECT_EQ(st, c.esperado) << int(c.byte) << ": " << StatusParaTexto(st);
    }
    // Silence ends in stErroLeitura here too.
    vp->SetAnswer(Bytes({0x05}), "");
    vp->SetSilent(true);
    Modelo e(ppEscVox, vp.PortaTCP());
    EXPECT_EQ(e.pp.LerStatusImpressora(1), TPosPrinterStatus{stErroLeitura});
}
