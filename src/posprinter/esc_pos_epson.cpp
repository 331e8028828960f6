/*
 * Builds Epson ESC/POS byte sequences. The constructor fills a fixed command table, and the
 * builders read the owner's current settings (barcode, QR code, drawer, page mode, logo, font
 * status) to produce commands. LerStatus and LerInfo query the device through the owner's TxRx.
 * The logo and picture methods branch on ConfigLogo.KeyCode2: at 0 they take the legacy FS path or
 * ESC * column bands, otherwise they check both key codes and use the GS 8 L / GS ( L commands.
 */
#include "posprinter/esc_pos_epson.h"

#include "common/code_page.h"
#include "common/text_utils.h"
#include "posprinter/pos_printer.h"
#include "posprinter/pos_printer_exception.h"

#include <exception>
#include <memory>

namespace mesaflux::posprinter {

namespace {

using common::InteiroLE;

// Width and height fields of the picture commands are two bytes wide.
void ExigirLado(int valor, const char* lado) {
    if (valor > 0xFFFF)
        throw EPosPrinterException(std::string("Imagem maior que 65535 pontos de ") + lado);
}

}  // namespace

TEscPosEpson::TEscPosEpson(TPosPrinter& AOwner) : TPosPrinterClass(AOwner) {
    FModeloStr = "EscPosEpson";
    FTagsNaoSuportadas = {"<msi>"};

    FCmd.Zera = Bytes({0x1B, 0x40});
    FCmd.EspacoEntreLinhas = Bytes({0x1B, 0x33});
    FCmd.EspacoEntreLinhasPadrao = Bytes({0x1B, 0x32});
    FCmd.LigaNegrito = Bytes({0x1B, 0x45, 0x01});
    FCmd.DesligaNegrito = Bytes({0x1B, 0x45, 0x00});
    // Expanded and double height are two values of the same GS ! command, and both turn-off
    // entries send the same bytes. ComandoFonte below builds these two effects through ESC !
    // instead.
    FCmd.LigaExpandido = Bytes({0x1D, 0x21, 0x10});
    FCmd.DesligaExpandido = Bytes({0x1D, 0x21, 0x00});
    FCmd.LigaAlturaDupla = Bytes({0x1D, 0x21, 0x01});
    FCmd.DesligaAlturaDupla = Bytes({0x1D, 0x21, 0x00});
    FCmd.LigaSublinhado = Bytes({0x1B, 0x2D, 0x01});
    FCmd.DesligaSublinhado = Bytes({0x1B, 0x2D, 0x00});
    FCmd.LigaItalico = Bytes({0x1B, 0x34});
    FCmd.DesligaItalico = Bytes({0x1B, 0x35});
    FCmd.LigaCondensado = Bytes({0x0F});
    FCmd.DesligaCondensado = Bytes({0x12});
    FCmd.LigaInvertido = Bytes({0x1D, 0x42, 0x01});
    FCmd.DesligaInvertido = Bytes({0x1D, 0x42, 0x00});
    FCmd.FonteNormal = Bytes({0x1B, 0x21, 0x00});
    FCmd.FonteA = Bytes({0x1B, 0x4D, 0x00});
    FCmd.FonteB = Bytes({0x1B, 0x4D, 0x01});
    FCmd.AlinhadoEsquerda = Bytes({0x1B, 0x61, 0x00});
    FCmd.AlinhadoCentro = Bytes({0x1B, 0x61, 0x01});
    FCmd.AlinhadoDireita = Bytes({0x1B, 0x61, 0x02});
    FCmd.Beep = Bytes({0x1B, 0x28, 0x41, 0x05, 0x00, 0x61, 0x64, 0x01, 0x32, 0x32});
    FCmd.CorteTotal = Bytes({0x1D, 0x56, 0x00});
    FCmd.CorteParcial = Bytes({0x1D, 0x56, 0x01});
    FCmd.PuloDeLinha = Bytes({0x0A});
    FCmd.LigaModoPagina = Bytes({0x1B, 0x4C});
    FCmd.DesligaModoPagina = Bytes({0x1B, 0x53});
    FCmd.ImprimePagina = Bytes({0x1B, 0x0C});
}

ByteString TEscPosEpson::ComandoCodBarras(const std::string& ATag, const ByteString& ACodigo) {
    const TConfigBarras& c = FPosPrinter.ConfigBarras();
    // The symbology, data prefix and sizes come from the shared builder, with width, height and
    // readable text taken from ConfigBarras.
    return MontarCodBarrasEscPos(ATag, ACodigo, c.MostrarCodigo(), c.LarguraLinha(), c.Altura());
}

ByteString TEscPosEpson::ComandoQrCode(const ByteString& ACodigo) {
    // The store command's length counts the data plus the three bytes that follow the length. A
    // 100-byte code therefore gives 103, and anything over 65532 bytes cannot be written in two
    // bytes.
    if (ACodigo.size() + 3 > 0xFFFF) throw EPosPrinterException("QRCode muito grande");
    const TConfigQRCode& c = FPosPrinter.ConfigQRCode();
    ByteString r;
    r.reserve(ACodigo.size() + 40);
    r += Bytes({0x1D, 0x28, 0x6B, 0x04, 0x00, 0x31, 0x41});
    // Model and error level are sent as ASCII digits, so Tipo 2 becomes '2'; the module width is
    // sent as a raw byte.
    r += static_cast<char>('0' + c.Tipo());
    r += '\0';
    r += Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43});
    r += static_cast<char>(c.LarguraModulo());
    r += Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45});
    r += static_cast<char>('0' + c.ErrorLevel());
    // The data is stored first and printed by the final command, so the print command must come
    // after the store command.
    r += Bytes({0x1D, 0x28, 0x6B});
    r += InteiroLE(static_cast<std::int64_t>(ACodigo.size() + 3), 2);
    r += Bytes({0x31, 0x50, 0x30});
    r += ACodigo;
    r += Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30});
    return r;
}

ByteString TEscPosEpson::ComandoPaginaCodigo(TPosPaginaCodigo APagCodigo) {
    int n;
    switch (APagCodigo) {
        case pc437: n = 0; break;
        case pc850: n = 2; break;
        case pc852: n = 18; break;
        case pc860: n = 3; break;
        case pc1252: n = 16; break;
        // A page outside these five yields an empty string, so no command is sent for it.
        default: return {};
    }
    return Bytes({0x1B, 0x74, static_cast<unsigned char>(n)});
}

ByteString TEscPosEpson::ComandoGaveta(int NumGaveta) {
    const TConfigGaveta& c = FPosPrinter.ConfigGaveta();
    // NumGaveta 2 or more selects the second pin byte and anything lower selects the first. The
    // pulse on and off times are copied from ConfigGaveta as single bytes.
    return Bytes({0x1B, 0x70, static_cast<unsigned char>(NumGaveta > 1 ? 1 : 0), c.TempoON(), c.TempoOFF()});
}

ByteString TEscPosEpson::ComandoFonte(TPosTipoFonte TipoFonte, bool Ligar) {
    switch (TipoFonte) {
        case ftCondensado:
        case ftExpandido:
        case ftNegrito:
        case ftSublinhado:
        // Italic, inverse and the other kinds fall through to the base class.
        case ftAlturaDupla: return ComandoModoImpressao(TipoFonte, Ligar, false);
        default: return TPosPrinterClass::ComandoFonte(TipoFonte, Ligar);
    }
}

ByteString TEscPosEpson::ComandoModoImpressao(TPosTipoFonte TipoFonte, bool Ligar, bool ItalicoNoModo) {
    // ESC ! replaces every mode bit at once, so the byte is built from the status after the
    // change. With bold already on, turning on underline gives 0x08|0x80 = 0x88; turning bold off
    // when only bold is on gives 0.
    TPosFonte novo = FPosPrinter.FonteStatus();
    if (Ligar) novo.Include(TipoFonte);
    else novo.Exclude(TipoFonte);

    unsigned char n = 0;
    if (novo.Contains(ftCondensado)) n |= 0x01;
    if (novo.Contains(ftNegrito)) n |= 0x08;
    if (novo.Contains(ftAlturaDupla)) n |= 0x10;
    if (novo.Contains(ftExpandido)) n |= 0x20;
    if (ItalicoNoModo && novo.Contains(ftItalico)) n |= 0x40;
    if (novo.Contains(ftSublinhado)) n |= 0x80;
    ByteString r = Bytes({0x1B, 0x21, n});
    // What ESC ! does not carry is repeated so the new mode keeps it.
    if (novo.Contains(ftInvertido)) r += FCmd.LigaInvertido;
    if (!ItalicoNoModo && novo.Contains(ftItalico)) r += FCmd.LigaItalico;
    return r;
}

ByteString TEscPosEpson::ComandoConfiguraModoPagina() {
    const TConfigModoPagina& c = FPosPrinter.ConfigModoPagina();
    unsigned char d;
    // Any direction not listed here, including left to right, maps to 0.
    switch (c.Direcao()) {
        case dirTopoParaBaixo: d = 3; break;
        case dirDireitaParaEsquerda: d = 2; break;
        case dirBaixoParaTopo: d = 1; break;
        default: d = 0; break;
    }
    ByteString r = Bytes({0x1B, 0x54, d});
    r += ComandoEspacoEntreLinhas(c.EspacoEntreLinhas());
    // The print area follows as four two-byte values in this order: left, top, width, height.
    r += Bytes({0x1B, 0x57});
    r += InteiroLE(c.Esquerda(), 2);
    r += InteiroLE(c.Topo(), 2);
    r += InteiroLE(c.Largura(), 2);
    r += InteiroLE(c.Altura(), 2);
    return r;
}

void TEscPosEpson::LerStatus(TPosPrinterStatus& AStatus) {
    try {
        // Activating the owner can raise; the catch below then marks the reading as failed.
        FPosPrinter.SetAtivo(true);

        // Each query waits up to 500 ms for one byte. An empty reply adds nothing and the next
        // query still runs.
        ByteString r = FPosPrinter.TxRx(Bytes({0x10, 0x04, 0x01}), 1, 500, false);
        if (!r.empty()) {
            const auto b = static_cast<unsigned char>(r[0]);
            // For the drawer the test is inverted: a clear bit 2 means open.
            if (!BitLigado(b, 2)) AStatus.Include(stGavetaAberta);
            if (BitLigado(b, 3)) AStatus.Include(stOffLine);
            if (BitLigado(b, 5)) AStatus.Include(stErro);
            if (BitLigado(b, 6)) AStatus.Include(stImprimindo);
        }

        r = FPosPrinter.TxRx(Bytes({0x10, 0x04, 0x02}), 1, 500, false);
        if (!r.empty()) {
            const auto b = static_cast<unsigned char>(r[0]);
            if (BitLigado(b, 2)) AStatus.Include(stTampaAberta);
            if (BitLigado(b, 3)) AStatus.Include(stImprimindo);
            if (BitLigado(b, 5)) AStatus.Include(stSemPapel);
            if (BitLigado(b, 6)) AStatus.Include(stErro);
        }

        r = FPosPrinter.TxRx(Bytes({0x10, 0x04, 0x04}), 1, 500, false);
        if (!r.empty()) {
            const auto b = static_cast<unsigned char>(r[0]);
            // Low and out of paper each need both bits of their pair set.
            if (BitLigado(b, 2) && BitLigado(b, 3)) AStatus.Include(stPoucoPapel);
            if (BitLigado(b, 5) && BitLigado(b, 6)) AStatus.Include(stSemPapel);
        }
    } catch (const std::exception&) {
        AStatus.Include(stErroLeitura);
    }
}

std::string TEscPosEpson::LerInfo() {
    struct Consulta {
        unsigned char n;
        const char* nome;
    };
    static constexpr Consulta kConsultas[] = {
        {0x42, "Fabricante"}, {0x41, "Firmware"}, {0x43, "Modelo"}, {0x44, "Serial"}};

    std::string info;
    for (const Consulta& c : kConsultas) {
        // Each reply loses a trailing NUL and its first byte before the ANSI conversion. A reply
        // of x, 'A', 'B', 'C', NUL gives "Fabricante=ABC". An empty reply still adds the line with
        // an empty value.
        ByteString r = FPosPrinter.TxRx(Bytes({0x1D, 0x49, c.n}), 0, 500, true);
        if (!r.empty() && r.back() == '\0') r.pop_back();  // the terminator is no part of the text
        info += std::string(c.nome) + "=" + common::AnsiParaTexto(r.empty() ? r : r.substr(1)) + "\r\n";
    }
    const ByteString tipo = FPosPrinter.TxRx(Bytes({0x1D, 0x49, 0x32}), 1, 500, false);
    // The Guilhotina line appears only when the one-byte reply came back; its value is 1 when bit
    // 1 is set.
    if (!tipo.empty())
        info += std::string("Guilhotina=") + (BitLigado(static_cast<unsigned char>(tipo[0]), 1) ? "1" : "0") + "\r\n";
    return info;
}

ByteString TEscPosEpson::ComandoImprimirImagemRasterStr(const ByteString& RasterStr, int AWidth, int AHeight) {
    if (FPosPrinter.ConfigLogo().KeyCode2() == 0) return ComandoImagemColunas(FPosPrinter, RasterStr, AWidth);
    ExigirLado(AWidth, "largura");
    ExigirLado(AHeight, "altura");
    // The length field counts this body: six header bytes, four size bytes and the raster. A
    // 4800-byte raster gives 4810.
    ByteString corpo = Bytes({0x30, 0x70, 0x30, 0x01, 0x01, 0x31});
    corpo.reserve(corpo.size() + 4 + RasterStr.size());
    corpo += InteiroLE(AWidth, 2);
    corpo += InteiroLE(AHeight, 2);
    corpo += RasterStr;

    ByteString r = Bytes({0x1D, 0x38, 0x4C});
    // Reserves the three command bytes, the four length bytes, the body and the seven-byte print
    // command.
    r.reserve(7 + corpo.size() + 7);
    r += InteiroLE(static_cast<std::int64_t>(corpo.size()), 4);
    r += corpo;
    r += Bytes({0x1D, 0x28, 0x4C, 0x02, 0x00, 0x30, 0x32});
    return r;
}

ByteString TEscPosEpson::ComandoLogo() {
    const TConfigLogo& c = FPosPrinter.ConfigLogo();
    if (c.KeyCode2() == 0) {
        // The legacy scaling mode adds 1 for FatorX above 1 and 2 for FatorY above 1: factors 2
        // and 1 give 1, both 2 give 3.
        const int m = (c.FatorX() > 1 ? 1 : 0) + (c.FatorY() > 1 ? 2 : 0);
        return Bytes({0x1C, 0x70, static_cast<unsigned char>(KeyCodeLegado(c.KeyCode1())), static_cast<unsigned char>(m)});
    }
    VerificarKeyCodes();
    return Bytes({0x1D, 0x28, 0x4C, 0x06, 0x00, 0x30, 0x45, c.KeyCode1(), c.KeyCode2(), c.FatorX(), c.FatorY()});
}

ByteString TEscPosEpson::ComandoGravarLogoRasterStr(const ByteString& RasterStr, int AWidth, int AHeight) {
    const TConfigLogo& c = FPosPrinter.ConfigLogo();
    if (c.KeyCode2() == 0) return ComandoGravarLogoLegado(RasterStr, AWidth, AHeight, KeyCodeLegado(c.KeyCode1()));
    VerificarKeyCodes();
    ExigirLado(AWidth, "largura");
    ExigirLado(AHeight, "altura");
    // The body holds the key codes, sizes, raster and closing byte, and the length counts all of
    // them. A 4800-byte raster gives 4812.
    ByteString corpo = Bytes({0x30, 0x43, 0x30, c.KeyCode1(), c.KeyCode2(), 0x01});
    corpo.reserve(corpo.size() + 6 + RasterStr.size());
    corpo += InteiroLE(AWidth, 2);
    corpo += InteiroLE(AHeight, 2);
    corpo += '\x31';
    corpo += RasterStr;
    corpo += '\x01';
    ByteString r = Bytes({0x1D, 0x38, 0x4C});
    r += InteiroLE(static_cast<std::int64_t>(corpo.size()), 4);
    r += corpo;
    return r;
}

ByteString TEscPosEpson::ComandoApagarLogo() {
    const TConfigLogo& c = FPosPrinter.ConfigLogo();
    // The legacy erase overwrites the logo with a 1x1 picture of one zero byte. Like storing, it
    // therefore accepts only logo number 1.
    if (c.KeyCode2() == 0) return ComandoGravarLogoLegado(ByteString(1, '\0'), 1, 1, KeyCodeLegado(c.KeyCode1()));
    VerificarKeyCodes();
    return Bytes({0x1D, 0x28, 0x4C, 0x04, 0x00, 0x30, 0x42, c.KeyCode1(), c.KeyCode2()});
}

void TEscPosEpson::VerificarKeyCodes() {
    const TConfigLogo& c = FPosPrinter.ConfigLogo();
    // KeyCode1 is checked first, so when both are out of range the message names KeyCode1.
    if (c.KeyCode1() < 32 || c.KeyCode1() > 126) throw EPosPrinterException("KeyCode1 deve estar entre 32 a 126");
    if (c.KeyCode2() < 32 || c.KeyCode2() > 126) throw EPosPrinterException("KeyCode2 deve estar entre 32 a 126");
}

std::unique_ptr<TPosPrinterClass> CriarEscPosEpson(TPosPrinter& AOwner) {
    return std::make_unique<TEscPosEpson>(AOwner);
}

}  // namespace mesaflux::posprinter
