// The Diebold, Custom and Star command sets, which start from the Epson set: their
// tables, tag output through the component on a file port, builders, errors, and the
// information readers against the virtual TCP printer.
#include "posprinter/models/esc_custom_pos.h"
#include "posprinter/models/esc_diebold.h"
#include "posprinter/models/esc_pos_star.h"

#include "posprinter/pos_printer.h"
#include "posprinter/pos_printer_exception.h"
#include "support/error_text.h"
#include "support/hex_bytes.h"
#include "support/temp_dir.h"
#include "support/virtual_printer_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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
using namespace std::string_literals;

namespace {

// Every job on a file port for these three sets begins with these bytes at the default settings;
// ImprimirComModelo checks and strips them.
const ByteString kInicializa = Bytes({0x1B, 0x32, 0x1B, 0x74, 0x02});  // ESC 2, ESC t 2 (pc850)

// Prints `texto` with `modelo` on a file port (no feed before cuts) and gives what came
// after the initialisation bytes; `ajustar` changes settings before activation.
ByteString ImprimirComModelo(TPosPrinterModelo modelo, const std::string& texto,
                             const std::function<void(TPosPrinter&)>& ajustar = {}) {
    // The TempDir lives only for this call; the output is read back into memory before it is
    // removed on return.
    TempDir dir;
    TPosPrinter pp;
    pp.SetModelo(modelo);
    pp.SetPorta("FILE:" + (dir / "saida.bin").string());
    // Zero lines between tickets keeps feed bytes out of the result, so the expected bytes in the
    // tests are only the tags' output.
    pp.SetLinhasEntreCupons(0);
    // Settings applied by the callback run before Ativar, so they are in force for the
    // initialisation and the whole job.
    if (ajustar) ajustar(pp);
    pp.Ativar();
    pp.Imprimir(texto);
    pp.Desativar();
    const ByteString tudo = ReadFile(dir / "saida.bin");
    // A prefix mismatch is reported but does not stop the test, so the comparison of the tag
    // output below still runs.
    EXPECT_EQ(tudo.substr(0, kInicializa.size()), kInicializa);
    // Output shorter than the initialisation is returned whole, so the substr call never starts
    // past the end and a failing caller still sees what was written.
    return tudo.size() < kInicializa.size() ? tudo : tudo.substr(kInicializa.size());
}

using Campo = ByteString TPosComandos::*;
// Pointers to members let the table test compare every command field of two TPosComandos objects
// in one loop, reporting each by name.
const std::pair<const char*, Campo> kCampos[] = {
    {"Zera", &TPosComandos::Zera},
    {"EspacoEntreLinhas", &TPosComandos::EspacoEntreLinhas},
    {"EspacoEntreLinhasPadrao", &TPosComandos::EspacoEntreLinhasPadrao},
    {"LigaNegrito", &TPosComandos::LigaNegrito},
    {"DesligaNegrito", &TPosComandos::DesligaNegrito},
    {"LigaExpandido", &TPosComandos::LigaExpandido},
    {"DesligaExpandido", &TPosComandos::DesligaExpandido},
    {"LigaAlturaDupla", &TPosComandos::LigaAlturaDupla},
    {"DesligaAlturaDupla", &TPosComandos::DesligaAlturaDupla},
    {"LigaSublinhado", &TPosComandos::LigaSublinhado},
    {"DesligaSublinhado", &TPosComandos::DesligaSublinhado},
    {"LigaItalico", &TPosComandos::LigaItalico},
    {"DesligaItalico", &TPosComandos::DesligaItalico},
    {"LigaCondensado", &TPosComandos::LigaCondensado},
    {"DesligaCondensado", &TPosComandos::DesligaCondensado},
    {"LigaInvertido", &TPosComandos::LigaInvertido},
    {"DesligaInvertido", &TPosComandos::DesligaInvertido},
    {"FonteNormal", &TPosComandos::FonteNormal},
    {"FonteA", &TPosComandos::FonteA},
    {"FonteB", &TPosComandos::FonteB},
    {"AlinhadoEsquerda", &TPosComandos::AlinhadoEsquerda},
    {"AlinhadoDireita", &TPosComandos::AlinhadoDireita},
    {"AlinhadoCentro", &TPosComandos::AlinhadoCentro},
    {"Beep", &TPosComandos::Beep},
    {"CorteTotal", &TPosComandos::CorteTotal},
    {"CorteParcial", &TPosComandos::CorteParcial},
    {"PuloDeLinha", &TPosComandos::PuloDeLinha},
    {"LigaModoPagina", &TPosComandos::LigaModoPagina},
    {"DesligaModoPagina", &TPosComandos::DesligaModoPagina},
    {"ImprimePagina", &TPosComandos::ImprimePagina},
};

TEST(EpsonDerivedSets, TablesAreTheEpsonTableWithTheirOwnChanges) {
    // Each case gives the model, its expected name, the tags it lists as unsupported, in order,
    // and a function that edits an Epson table into that set's expected table.
    struct Caso {
        TPosPrinterModelo modelo;
        const char* nome;
        std::vector<std::string> naoSuportadas;
        std::function<void(TPosComandos&)> mudancas;
    };
    const Caso casos[] = {
        {ppEscDiebold, "EscDiebold", {"<msi>", "<code128c>"},
         [](TPosComandos& c) { c.DesligaExpandido = Bytes({0x1B, 0x21, 0x00}); }},
        {ppCustomPos, "EscCustomPos",
         {"<msi>", "</beep>", "<mp>", "</mp>", "</mp_imprimir>", "<mp_direcao>", "<mp_esquerda>", "<mp_topo>",
          "<mp_largura>", "<mp_altura>", "<mp_espaco>", "</mp_configurar>"},
         [](TPosComandos& c) {
             // Custom uses the two-byte command for the full cut and the Epson partial-cut bytes
             // for the partial cut; the eight fields below are emptied, so the set emits nothing
             // for them.
             c.CorteTotal = Bytes({0x1B, 0x69});
             c.CorteParcial = Bytes({0x1B, 0x6D});
             for (Campo vazio : {&TPosComandos::Beep, &TPosComandos::ImprimePagina, &TPosComandos::LigaModoPagina,
                                 &TPosComandos::DesligaModoPagina, &TPosComandos::LigaItalico,
                                 &TPosComandos::DesligaItalico, &TPosComandos::LigaCondensado,
                                 &TPosComandos::DesligaCondensado})
                 (c.*vazio).clear();
         }},
        {ppEscPosStar, "EscPosStar", {"<msi>"},
         [](TPosComandos& c) { c.CorteTotal = c.CorteParcial = Bytes({0x1B, 0x64, 0x02}); }},
    };
    // A separate component backs the Epson reference, so building it does not change the model of
    // the component under test.
    TPosPrinter referencia;
    TEscPosEpson epson(referencia);
    for (const Caso& caso : casos) {
        TPosPrinter pp;
        pp.SetModelo(caso.modelo);
        const TPosPrinterClass& cls = pp.PosPrinter();
        EXPECT_EQ(cls.ModeloStr(), caso.nome);
        // A non-null result confirms that each of the three classes derives from TEscPosEpson.
        EXPECT_NE(dynamic_cast<const TEscPosEpson*>(&cls), nullptr) << caso.nome;
        EXPECT_EQ(cls.TagsNaoSuportadas(), caso.naoSuportadas) << caso.nome;
        EXPECT_EQ(cls.RazaoColunaFonte().Condensada, 0.75);
        EXPECT_EQ(cls.RazaoColunaFonte().Expandida, 2.0);
        // Copy of the reference table; applying the case's edits to it gives the expected table
        // for that set.
        TPosComandos esperado = epson.Cmd();
        caso.mudancas(esperado);
        for (const auto& [nome, campo] : kCampos)
            EXPECT_TRUE(SameBytes(esperado.*campo, cls.Cmd().*campo)) << caso.nome << "." << nome;
    }
    // The same component is switched through the three models; after each SetModelo, PosPrinter()
    // is checked to be an object of that model's own class.
    TPosPrinter pp;
    pp.SetModelo(ppEscDiebold);
    EXPECT_NE(dynamic_cast<TEscDiebold*>(&pp.PosPrinter()), nullptr);
    pp.SetModelo(ppCustomPos);
    EXPECT_NE(dynamic_cast<TEscCustomPos*>(&pp.PosPrinter()), nullptr);
    pp.SetModelo(ppEscPosStar);
    EXPECT_NE(dynamic_cast<TEscPosStar*>(&pp.PosPrinter()), nullptr);
}

TEST(EpsonDerivedSets, TagsThroughTheComponent) {
    // What the component makes of tags with each set; Epson behaviour where a set keeps it.
    const struct {
        TPosPrinterModelo modelo;
        const char* texto;
        ByteString esperado;
    } casos[] = {
        // Star: both cuts are ESC d 2; the rest is Epson.
        {ppEscPosStar, "</corte_total>", Bytes({0x1B, 0x64, 0x02})},
        {ppEscPosStar, "</corte_parcial>", Bytes({0x1B, 0x64, 0x02})},
        {ppEscPosStar, "<n>x</n></beep>", Bytes({0x1B, 0x21, 0x08, 'x', 0x1B, 0x21, 0x00, 0x1B, 0x28, 0x41, 0x05, 0x00,
                                                 0x61, 0x64, 0x01, 0x32, 0x32})},
        {ppEscPosStar, "</abre_gaveta></ce><mp></mp>", Bytes({0x1B, 0x70, 0x00, 0x32, 0xC8, 0x1B, 0x61, 0x01, 0x1B,
                                                              0x4C, 0x1B, 0x0C, 0x1B, 0x53})},
        // Diebold: Epson fonts, alignment and drawer.
        {ppEscDiebold, "<e>x</e><i>y</i>", Bytes({0x1B, 0x21, 0x20, 'x', 0x1B, 0x21, 0x00, 0x1B, 0x34, 'y', 0x1B, 0x35})},
        {ppEscDiebold, "</corte_parcial></ad><abre_gaveta>2</abre_gaveta>",
         Bytes({0x1D, 0x56, 0x01, 0x1B, 0x61, 0x02, 0x1B, 0x70, 0x01, 0x32, 0xC8})},
        // Custom: its cuts; beep, page mode and its settings produce nothing.
        {ppCustomPos, "</corte_total>", Bytes({0x1B, 0x69})},
        {ppCustomPos, "</corte_parcial>", Bytes({0x1B, 0x6D})},
        {ppCustomPos,
         "a</beep><mp><mp_direcao>1</mp_direcao><mp_largura>200</mp_largura></mp_configurar>b</mp_imprimir></mp>c",
         "abc"},
        {ppCustomPos, "</ce></abre_gaveta>", Bytes({0x1B, 0x61, 0x01, 0x1B, 0x70, 0x00, 0x32, 0xC8})},
    };
    // The tag text is streamed on failure, because several cases share a model.
    for (const auto& c : casos)
        EXPECT_TRUE(SameBytes(c.esperado, ImprimirComModelo(c.modelo, c.texto))) << c.texto;
}

TEST(EpsonDerivedSets, InitialisationAndCodePagesAreEpsons) {
    // Line spacing 30 is sent as 0x1E; pc1252 adds a code page command with 0x10, and UTF-8 adds
    // no code page command at all.
    for (TPosPrinterModelo m : {ppEscDiebold, ppCustomPos, ppEscPosStar}) {
        TPosPrinter pp;
        pp.SetModelo(m);
        pp.SetEspacoEntreLinhas(30);
        pp.SetPaginaDeCodigo(pc1252);
        EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x33, 0x1E, 0x1B, 0x74, 0x10}), pp.PosPrinter().ComandoInicializa()));
        pp.SetPaginaDeCodigo(pcUTF8);
        EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x33, 0x1E}), pp.PosPrinter().ComandoInicializa()));
    }
}

// ---- Diebold ----

TEST(Diebold, BarcodesSendEveryCode128AsPlainCode128) {
    // Common barcode header for the default settings: width 2, height 0x32 (50) and the
    // printed-text byte 0, then the print command that the symbology byte and length follow.
    const ByteString cabecalho = Bytes({0x1D, 0x77, 0x02, 0x1D, 0x68, 0x32, 0x1D, 0x48, 0x00, 0x1D, 0x6B});
    // The three code128 variants all produce the same symbology byte 0x49, with a length byte
    // counting only the data actually sent.
    const struct {
        const char* texto;
        ByteString esperado;
    } casos[] = {
        {"<code128c>12345</code128c>", cabecalho + Bytes({0x49, 0x05}) + "12345"},
        {"<code128a>{AXYZ</code128a>", cabecalho + Bytes({0x49, 0x03}) + "XYZ"},
        {"<code128b>ab</code128b>", cabecalho + Bytes({0x49, 0x02}) + "ab"},
        {"<ean8>1234567</ean8>", cabecalho + Bytes({0x44, 0x07}) + "1234567"},
        {"<code11>42</code11>", "42"},  // no such symbology: the code as text
    };
    for (const auto& c : casos)
        EXPECT_TRUE(SameBytes(c.esperado, ImprimirComModelo(ppEscDiebold, c.texto))) << c.texto;

    // Width 3, height 80 and shown text come out as 0x03, 0x50 and 0x02 in the header, replacing
    // the defaults used above.
    const ByteString largo = ImprimirComModelo(ppEscDiebold, "<code128>AB</code128>", [](TPosPrinter& pp) {
        pp.ConfigBarras().SetLarguraLinha(3);
        pp.ConfigBarras().SetAltura(80);
        pp.ConfigBarras().SetMostrarCodigo(true);
    });
    EXPECT_TRUE(SameBytes(Bytes({0x1D, 0x77, 0x03, 0x1D, 0x68, 0x50, 0x1D, 0x48, 0x02, 0x1D, 0x6B, 0x49, 0x02}) + "AB",
                          largo));
}

TEST(Diebold, QrCodeFollowsTheAlignment) {
    // Builds the five QR commands with the alignment byte, the module byte (a raw number) and the
    // level byte (a digit character) in their places, then the data "ABC" and the print command.
    auto qr = [](char alinhado, char modulo, char nivel) {
        return Bytes({0x1B, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x42}) + alinhado +
               Bytes({0x1B, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43}) + modulo +
               Bytes({0x1B, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45}) + nivel +
               Bytes({0x1B, 0x28, 0x6B, 0x06, 0x00, 0x31, 0x50, 0x30}) + "ABC" +
               Bytes({0x1B, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30});
    };
    // Defaults with left alignment: alignment character '0', module 4 and level '0'.
    EXPECT_TRUE(SameBytes(qr('0', 4, '0'), ImprimirComModelo(ppEscDiebold, "<qrcode>ABC</qrcode>")));
    // Centred text gives alignment character '1', and the width and error tags set module 6 and
    // level '3'.
    EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x61, 0x01}) + qr('1', 6, '3'),
                          ImprimirComModelo(ppEscDiebold, "</ce><qrcode_largura>6</qrcode_largura>"
                                                          "<qrcode_error>3</qrcode_error><qrcode>ABC</qrcode>")));
    // Right alignment also gives '1', so the QR code has only two placements here: left or not
    // left.
    EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x61, 0x02}) + qr('1', 4, '0'),
                          ImprimirComModelo(ppEscDiebold, "</ad><qrcode>ABC</qrcode>")));

    TPosPrinter pp;
    TEscDiebold diebold(pp);
    // Erro runs the lambda and returns the exception's message; 0xFFFD bytes are refused with this
    // text.
    EXPECT_EQ(Erro<EPosPrinterException>([&] { diebold.ComandoQrCode(ByteString(0xFFFD, 'x')); }), "QRCode muito grande");
    // 0xFFFC bytes are accepted; the 40 extra bytes are the five commands of 8 bytes each around
    // the data.
    EXPECT_EQ(diebold.ComandoQrCode(ByteString(0xFFFC, 'x')).size(), 0xFFFCu + 40u);
}

TEST(Diebold, LogoNumberSpelledByTheKeyCodes) {
    // Cases: two digit characters read as a number, capped at 9 (37 gives 9, 05 gives 5); any key
    // code that is not a digit, including the default spaces, gives logo 0.
    const struct {
        unsigned char kc1, kc2, logo;
    } casos[] = {
        {'3', '7', 9}, {0x20, 0x20, 0}, {'0', '5', 5}, {'0', '8', 8}, {'0', '9', 9},
        {'0', '0', 0}, {'1', 0, 0},     {'A', 'B', 0}, {'5', ' ', 0},
    };
    for (const auto& c : casos) {
        TPosPrinter pp;
        TEscDiebold diebold(pp);
        pp.ConfigLogo().SetKeyCode1(c.kc1);
        pp.ConfigLogo().SetKeyCode2(c.kc2);
        // The last byte of the logo command carries the number derived from the two key codes.
        EXPECT_TRUE(SameBytes(Bytes({0x1D, 0x30, 0x39, c.logo}), diebold.ComandoLogo()))
            << int(c.kc1) << " " << int(c.kc2);
    }
    // Through the tags: 48 and 50 are the codes of '0' and '2', so the key codes spell 02 and the
    // command ends in 0x02.
    EXPECT_TRUE(SameBytes(Bytes({0x1D, 0x30, 0x39, 0x02}),
                          ImprimirComModelo(ppEscDiebold, "<logo_kc1>48</logo_kc1><logo_kc2>50</logo_kc2></logo>")));
}

TEST(Diebold, InformationIsFixedAndTheStoreAndPictureAreEpsons) {
    VirtualPrinterFixture vp;
    TPosPrinter pp;
    pp.SetModelo(ppEscDiebold);
    pp.SetPorta(vp.PortaTCP());
    // The component activates on its own to read the information, and the answer is a fixed text.
    EXPECT_EQ(pp.LerInfoImpressora(), "Fabricante=Diebold\r\n");
    ASSERT_TRUE(vp->WaitForJobs(1, std::chrono::seconds(5)));
    // A job with no bytes means a connection was made but no query was sent.
    EXPECT_EQ(vp->Jobs()[0], "");  // the printer was not asked anything

    // The Epson reference shares the Diebold component, so both read the same logo key codes 'A'
    // and 'B' set below.
    TEscPosEpson epson(pp);
    TPosPrinterClass& diebold = pp.PosPrinter();
    pp.ConfigLogo().SetKeyCode1('A');
    pp.ConfigLogo().SetKeyCode2('B');
    const ByteString raster = Bytes({0xFF, 0xC0, 0x80, 0x40});
    EXPECT_TRUE(SameBytes(epson.ComandoGravarLogoRasterStr(raster, 10, 2),
                          diebold.ComandoGravarLogoRasterStr(raster, 10, 2)));
    EXPECT_TRUE(SameBytes(epson.ComandoApagarLogo(), diebold.ComandoApagarLogo()));
    EXPECT_TRUE(SameBytes(epson.ComandoImprimirImagemRasterStr(raster, 10, 2),
                          diebold.ComandoImprimirImagemRasterStr(raster, 10, 2)));
}

// ---- Custom ----

TEST(CustomPos, CharacterEffectsGoInOneEscBang) {
    // Each case is a tag string printed through ImprimirComModelo and the exact bytes expected for
    // this set.
    const struct {
        const char* texto;
        ByteString esperado;
    } casos[] = {
        {"<i>x</i>", Bytes({0x1B, 0x21, 0x40, 'x', 0x1B, 0x21, 0x00})},
        {"<c>x</c>", Bytes({0x1B, 0x21, 0x01, 'x', 0x1B, 0x21, 0x00})},
        {"<n><s>x</n></s>", Bytes({0x1B, 0x21, 0x08, 0x1B, 0x21, 0x88, 'x', 0x1B, 0x21, 0x80, 0x1B, 0x21, 0x00})},
        {"<i><e><a>x", Bytes({0x1B, 0x21, 0x40, 0x1B, 0x21, 0x60, 0x1B, 0x21, 0x70, 'x'})},
        // Reverse keeps its own command and is repeated after each ESC !.
        {"<in><i>x</i></in>", Bytes({0x1D, 0x42, 0x01, 0x1B, 0x21, 0x40, 0x1D, 0x42, 0x01, 'x', 0x1B, 0x21, 0x00, 0x1D,
                                     0x42, 0x01, 0x1D, 0x42, 0x00})},
        {"</fb>x</fa>", Bytes({0x1B, 0x4D, 0x01, 'x', 0x1B, 0x4D, 0x00})},
        {"<i>x</fn>y", Bytes({0x1B, 0x21, 0x40, 'x', 0x1B, 0x21, 0x00, 'y'})},
    };
    for (const auto& c : casos)
        EXPECT_TRUE(SameBytes(c.esperado, ImprimirComModelo(ppCustomPos, c.texto))) << c.texto;
}

TEST(CustomPos, QrCodeCommands) {
    // Builds the expected sequence: model byte, module, level, store data "ABC", then print.
    auto qr = [](unsigned char modelo, unsigned char modulo, unsigned char nivel) {
        return Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x41, modelo, 0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x42, modulo,
                      0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, nivel, 0x1D, 0x28, 0x6B, 0x06, 0x00, 0x31, 0x50, 0x31}) +
               "ABC" + Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x31});
    };
    const struct {
        int tipo, modulo, nivel;
        ByteString esperado;
    } casos[] = {
        {2, 4, 0, qr(0x00, 0x04, 0x00)},
        {1, 4, 0, qr(0x01, 0x04, 0x00)},
        {2, 1, 3, qr(0x00, 0x02, 0x03)},  // module at least 2
        {1, 16, 2, qr(0x01, 0x10, 0x02)},
    };
    for (const auto& c : casos) {
        const ByteString r = ImprimirComModelo(ppCustomPos, "<qrcode>ABC</qrcode>", [&](TPosPrinter& pp) {
            pp.ConfigQRCode().SetTipo(c.tipo);
            pp.ConfigQRCode().SetLarguraModulo(c.modulo);
            pp.ConfigQRCode().SetErrorLevel(c.nivel);
        });
        EXPECT_TRUE(SameBytes(c.esperado, r)) << c.tipo << " " << c.modulo << " " << c.nivel;
    }
    TPosPrinter pp;
    TEscCustomPos custom(pp);
    // 0xFFFD bytes are refused here with the same message as Diebold.
    EXPECT_EQ(Erro<EPosPrinterException>([&] { custom.ComandoQrCode(ByteString(0xFFFD, 'x')); }), "QRCode muito grande");
    pp.ConfigModoPagina().SetLargura(100);
    // Page-mode configuration yields nothing on this set even after a width is set.
    EXPECT_EQ(custom.ComandoConfiguraModoPagina(), "");
}

// Custom logos accept only KeyCode1 1 with KeyCode2 0; GravarLogo and ApagarLogo are refused
// either way.
TEST(CustomPos, LegacyLogosOnlyAndNoLogoStore) {
    TPosPrinter pp;
    TEscCustomPos custom(pp);
    TConfigLogo& logo = pp.ConfigLogo();
    const std::string kKeyCodes = "Custom apenas aceitas KeyCode1=1, KeyCode2=0";
    const std::string kGravar = "Comando GravarLogoRasterStr ainda não suportado na CustomPos";
    const std::string kApagar = "Comando ApagarLogo ainda não suportado na CustomPos";
    const ByteString raster = Bytes({0xFF});

    // Default key codes (32, 32): every logo operation refuses them.
    EXPECT_EQ(Erro<EPosPrinterException>([&] { custom.ComandoLogo(); }), kKeyCodes);
    // Store and erase share the key-code check with printing, so they fail with the key-code
    // message before their own refusal.
    EXPECT_EQ(Erro<EPosPrinterException>([&] { custom.ComandoGravarLogoRasterStr(raster, 8, 1); }), kKeyCodes);
    EXPECT_EQ(Erro<EPosPrinterException>([&] { custom.ComandoApagarLogo(); }), kKeyCodes);
    logo.SetKeyCode1(1);
    logo.SetKeyCode2(1);
    // KeyCode1 1 alone is not enough; KeyCode2 1 is still refused.
    EXPECT_EQ(Erro<EPosPrinterException>([&] { custom.ComandoLogo(); }), kKeyCodes);

    // KeyCode2 0: FS p prints, store and erase are not available.
    logo.SetKeyCode2(0);
    // The last byte carries the scale: 0x00 at the default factors, 0x03 with both factors at 2.
    EXPECT_TRUE(SameBytes(Bytes({0x1C, 0x70, 0x01, 0x00}), custom.ComandoLogo()));
    logo.SetFatorX(2);
    logo.SetFatorY(2);
    EXPECT_TRUE(SameBytes(Bytes({0x1C, 0x70, 0x01, 0x03}), custom.ComandoLogo()));
    // With KeyCode2 0, store and erase fail with their own not-supported message for these three
    // KeyCode1 values, 7 included.
    for (int kc1 : {1, int('1'), 7}) {
        logo.SetKeyCode1(static_cast<std::uint8_t>(kc1));
        EXPECT_EQ(Erro<EPosPrinterException>([&] { custom.ComandoGravarLogoRasterStr(raster, 8, 1); }), kGravar);
        EXPECT_EQ(Erro<EPosPrinterException>([&] { custom.ComandoApagarLogo(); }), kApagar);
    }
    logo.SetKeyCode1(1);
    EXPECT_NO_THROW(custom.VerificarKeyCodes());

    // Through the component: the error reaches the caller and nothing is sent.
    TempDir dir;
    // Switching the model makes the component use its own Custom object rather than the local one
    // constructed above.
    pp.SetModelo(ppCustomPos);
    pp.SetPorta("FILE:" + (dir / "saida.bin").string());
    pp.Ativar();
    try {
        pp.ApagarLogo(1, 0);
        ADD_FAILURE() << "ApagarLogo did not fail";
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.what(), kApagar);
    }
    pp.Desativar();
    // An empty file shows that the refused command wrote nothing, and that activation and
    // deactivation wrote nothing either.
    EXPECT_EQ(ReadFile(dir / "saida.bin"), "");
}

TEST(CustomPos, PicturesAlwaysInColumnBands) {
    TPosPrinter pp;
    pp.SetModelo(ppCustomPos);
    TPosPrinterClass& custom = pp.PosPrinter();
    const ByteString raster = Bytes({0xFF, 0xC0, 0x80, 0x40});  // 10 x 2
    // KeyCode2 0 and 'B' give the same output, so pictures never take a logo-based path on this
    // set.
    for (int kc2 : {0, int('B')}) {
        pp.ConfigLogo().SetKeyCode2(static_cast<std::uint8_t>(kc2));
        const ByteString r = custom.ComandoImprimirImagemRasterStr(raster, 10, 2);
        // The output must equal the shared column-band builder for a 10-pixel-wide image; the
        // first 11 bytes are the line spacing and the first band's header with width 0x0A, 0x00.
        EXPECT_TRUE(SameBytes(ComandoImagemColunas(pp, raster, 10), r));
        EXPECT_TRUE(SameBytes(Bytes({0x1B, 0x33, 0x10, 0x1B, 0x2A, 0x21, 0x0A, 0x00, 0xC0, 0x00, 0x00}), r.substr(0, 11)));
    }
}

// The Custom information queries answered by the virtual printer.
struct RespostasCustom {
    // Default firmware answer; the other three fields are filled by each case.
    ByteString firmware = "1.05";
    ByteString id;         // answer to GS I 1
    ByteString familia;    // answer to GS I FF or GS I 5 (by the id)
    ByteString tipo;       // answer to GS I 2
};

// Scripts the five answers, reads the information over TCP, and optionally returns every byte the
// printer received; both family queries get the same answer, so the id decides which one is sent.
std::string LerInfoCustom(const RespostasCustom& r, std::vector<ByteString>* recebido = nullptr) {
    VirtualPrinterFixture vp;
    vp->SetAnswer(Bytes({0x1D, 0x49, 0x03}), r.firmware);
    vp->SetAnswer(Bytes({0x1D, 0x49, 0x01}), r.id);
    vp->SetAnswer(Bytes({0x1D, 0x49, 0xFF}), r.familia);
    vp->SetAnswer(Bytes({0x1D, 0x49, 0x05}), r.familia);
    vp->SetAnswer(Bytes({0x1D, 0x49, 0x02}), r.tipo);
    TPosPrinter pp;
    pp.SetModelo(ppCustomPos);
    pp.SetPorta(vp.PortaTCP());
    std::string info = pp.LerInfoImpressora();
    // Deactivating closes the connection, which ends the job so that WaitJob(1) can return it
    // whole.
    pp.Desativar();
    if (recebido) *recebido = {vp.WaitJob(1)};
    return info;
}

TEST(CustomPos, InformationNamesTheModelFamilies) {
    const struct {
        ByteString id, familia, tipo;
        std::string modelo, guilhotina;
    } casos[] = {
        {Bytes({0x8E}), Bytes({0x02, 0x0A}), Bytes({0x02}), "K3", "1"},
        {Bytes({0xFF}), Bytes({0x02, 0x29}), Bytes({0x00}), "Q3X", "0"},
        {Bytes({0xFF}), Bytes({0x02, 0x4F}), Bytes({0xFD}), "Q3X ETH", "0"},
        {Bytes({0x5F}), Bytes({0xBC}), Bytes({0x06}), "KUBE II", "1"},
        {Bytes({0x65}), Bytes({0xA6}), Bytes({0x02}), "KUBE II ETH", "1"},
        // No name found: the readable form of the last answer.
        {Bytes({0x8E}), Bytes({0x02, 0x77}), Bytes({0x02}), "[STX]w", "1"},
        {Bytes({0x65}), Bytes({0x01}), Bytes({0x02}), "[SOH]", "1"},
        {Bytes({0x41}), Bytes({0xBC}), Bytes({0x02}), "A", "1"},
    };
    for (const auto& c : casos) {
        const std::string info = LerInfoCustom({"1.05", c.id, c.familia, c.tipo});
        EXPECT_EQ(info, "Fabricante=CUSTOM\r\nFirmware=1.05\r\nModelo=" + c.modelo + "\r\nGuilhotina=" +
                            c.guilhotina + "\r\n");
    }
    // The family query follows the id, and only for the ids that have families.
    std::vector<ByteString> recebido;
    LerInfoCustom({"1.05", Bytes({0x5F}), Bytes({0xBC}), Bytes({0x02})}, &recebido);
    // Id 0x5F is followed by the family query using 0x05, between the id and the type queries.
    EXPECT_TRUE(SameBytes(Bytes({0x1D, 0x49, 0x03, 0x1D, 0x49, 0x01, 0x1D, 0x49, 0x05, 0x1D, 0x49, 0x02}), recebido[0]));
    LerInfoCustom({"1.05", Bytes({0x41}), Bytes({0xBC}), Bytes({0x02})}, &recebido);
    // Id 0x41 has no family, so only firmware, id and type are queried.
    EXPECT_TRUE(SameBytes(Bytes({0x1D, 0x49, 0x03, 0x1D, 0x49, 0x01, 0x1D, 0x49, 0x02}), recebido[0]));
}

TEST(CustomPos, InformationLetsTheDeviceErrorsThrough) {
    VirtualPrinterFixture vp;
    // With no answers the first query fails; the error reaches the caller instead of yielding
    // partial information.
    vp->SetSilent(true);
    TPosPrinter pp;
    pp.SetModelo(ppCustomPos);
    pp.SetPorta(vp.PortaTCP());
    EXPECT_ANY_THROW(pp.LerInfoImpressora());
    // The activation made for the read is undone on failure, leaving the component inactive.
    EXPECT_FALSE(pp.Ativo());
}

TEST(CustomPos, StatusIsReadWithEpsonQueries) {
    VirtualPrinterFixture vp;
    // Only the paper-out sensor is set; the Epson status queries must report it as stSemPapel
    // without flagging a read error.
    vp->SetSensors({.PaperOut = true});
    TPosPrinter pp;
    pp.SetModelo(ppCustomPos);
    pp.SetPorta(vp.PortaTCP());
    const TPosPrinterStatus status = pp.LerStatusImpressora();
    EXPECT_TRUE(status.Contains(stSemPapel)) << StatusParaTexto(status);
    EXPECT_FALSE(status.Contains(stErroLeitura)) << StatusParaTexto(status);
    // LerStatusImpressora leaves the component active, so it is closed explicitly before the
    // virtual printer goes away.
    pp.Desativar();
}

}  // namespace
