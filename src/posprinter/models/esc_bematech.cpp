/*
 * Builds the Bematech variant of the command set on TPosPrinterClass. The constructor fills the
 * command table with Bematech's ESC sequences, and the overrides build barcode, QR code, code
 * page, drawer, image and logo commands from the owner's settings. Status and information are
 * request-reply exchanges through the owner's TxRx; Consultar adds a length check so that a short
 * reply counts as a failure. Logos are stored only under key code 1, through the legacy store
 * command.
 */
#include "posprinter/models/esc_bematech.h"

#include "common/code_page.h"
#include "common/text_utils.h"
#include "posprinter/esc_pos_epson.h"
#include "posprinter/pos_printer.h"
#include "posprinter/pos_printer_exception.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <stdexcept>

namespace mesaflux::posprinter {

namespace {

using common::InteiroLE;

// A hook port may hand back fewer bytes than asked; that is a failed read too.
ByteString Consultar(TPosPrinter& pp, const ByteString& cmd, std::uint8_t n) {
    ByteString r = pp.TxRx(cmd, n, 500, false);
    // Callers index r[0] to r[n-1] directly, so this check keeps those reads in range.
    if (r.size() < n) throw std::runtime_error("Resposta incompleta da impressora");
    return r;
}

// The number the two key codes write as characters ("1", "2" -> 12); -1 when they do not.
int NumeroKeyCodes(std::uint8_t k1, std::uint8_t k2) {
    const char s[2] = {static_cast<char>(k1), static_cast<char>(k2)};
    unsigned v = 0;
    // Both characters must be consumed: "12" gives 12, while "1 ", "A2" or "-1" give -1.
    const auto [fim, ec] = std::from_chars(s, s + 2, v);
    if (ec != std::errc() || fim != s + 2) return -1;
    return static_cast<int>(v);
}

}  // namespace

TEscBematech::TEscBematech(TPosPrinter& AOwner) : TPosPrinterClass(AOwner) {
    FModeloStr = "EscBematech";
    FTagsNaoSuportadas = {"<msi>", "<code128c>", "<mp>"};

    FCmd.Zera = Bytes({0x1B, 0x40});
    FCmd.PuloDeLinha = Bytes({0x0A});
    FCmd.EspacoEntreLinhasPadrao = Bytes({0x1B, 0x32});
    FCmd.EspacoEntreLinhas = Bytes({0x1B, 0x33});
    FCmd.LigaNegrito = Bytes({0x1B, 0x45});
    FCmd.DesligaNegrito = Bytes({0x1B, 0x46});
    FCmd.LigaExpandido = Bytes({0x1B, 0x57, 0x01});
    FCmd.DesligaExpandido = Bytes({0x1B, 0x57, 0x00});
    FCmd.LigaAlturaDupla = Bytes({0x1B, 0x64, 0x01});
    FCmd.DesligaAlturaDupla = Bytes({0x1B, 0x64, 0x00});
    FCmd.LigaSublinhado = Bytes({0x1B, 0x2D, 0x01});
    FCmd.DesligaSublinhado = Bytes({0x1B, 0x2D, 0x00});
    FCmd.LigaItalico = Bytes({0x1B, 0x34});
    FCmd.DesligaItalico = Bytes({0x1B, 0x35});
    FCmd.LigaCondensado = Bytes({0x1B, 0x0F});
    FCmd.DesligaCondensado = Bytes({0x1B, 0x48});
    // Normal font also turns condensed and italic off, because those are separate commands on this
    // model.
    FCmd.FonteNormal = Bytes({0x1B, 0x21, 0x00}) + FCmd.DesligaCondensado + FCmd.DesligaItalico;
    // Fonts A and B reuse the condensed off and on sequences.
    FCmd.FonteA = Bytes({0x1B, 0x48});
    FCmd.FonteB = Bytes({0x1B, 0x0F});
    FCmd.AlinhadoEsquerda = Bytes({0x1B, 0x61, 0x00});
    FCmd.AlinhadoCentro = Bytes({0x1B, 0x61, 0x01});
    FCmd.AlinhadoDireita = Bytes({0x1B, 0x61, 0x02});
    FCmd.CorteTotal = Bytes({0x1B, 0x77});
    FCmd.CorteParcial = Bytes({0x1B, 0x6D});
    FCmd.Beep = Bytes({0x1B, 0x28, 0x41, 0x04, 0x00, 0x01, 0x02, 0x01, 0x00});
}

ByteString TEscBematech::ComandoCodBarras(const std::string& ATag, const ByteString& ACodigo) {
    const TConfigBarras& c = FPosPrinter.ConfigBarras();
    // The show-text flag, line width and height are read from the owner's barcode settings when
    // the command is built.
    return MontarCodBarrasSemSubtipo(ATag, ACodigo, c.MostrarCodigo(), c.LarguraLinha(), c.Altura());
}

ByteString TEscBematech::ComandoQrCode(const ByteString& ACodigo) {
    // The length field is two bytes; a longer code would be cut short by the printer and
    // the rest printed as text or taken as commands.
    if (ACodigo.size() > 0xFFFF) throw EPosPrinterException("QRCode muito grande");
    const TConfigQRCode& c = FPosPrinter.ConfigQRCode();
    // The module width is doubled, so module 4 sends 8. The length follows little-endian; for
    // example, a 300-byte code gives 0x2C 0x01.
    ByteString r = Bytes({0x1D, 0x6B, 0x51, static_cast<unsigned char>(c.ErrorLevel()),
                          static_cast<unsigned char>(2 * c.LarguraModulo()), 0x00, 0x01});
    r.reserve(r.size() + 2 + ACodigo.size());
    r += InteiroLE(static_cast<std::int64_t>(ACodigo.size()), 2);
    r += ACodigo;
    return r;
}

ByteString TEscBematech::ComandoPaginaCodigo(TPosPaginaCodigo APagCodigo) {
    unsigned char n;
    switch (APagCodigo) {
        case pc437: n = 3; break;
        case pc850: n = 2; break;
        case pc860: n = 4; break;
        case pcUTF8: n = 8; break;
        // Any other code page yields no bytes, so the printer's current page stays.
        default: return {};
    }
    return Bytes({0x1B, 0x74, n});
}

std::uint8_t TEscBematech::TempoGaveta() const {
    const TConfigGaveta& c = FPosPrinter.ConfigGaveta();
    // One time byte serves both phases; for example, on 50 and off 200 gives 200.
    return std::max(c.TempoON(), c.TempoOFF());
}

ByteString TEscBematech::ComandoGaveta(int NumGaveta) {
    // Drawer numbers below 2, including 0 and negative values, use ESC 0x76; all others use ESC
    // 0x80.
    return Bytes({0x1B, static_cast<unsigned char>(NumGaveta < 2 ? 0x76 : 0x80), TempoGaveta()});
}

ByteString TEscBematech::ComandoInicializa() {
    return Bytes({0x1D, 0xF9, 0x20, 0x00}) + TPosPrinterClass::ComandoInicializa();
}

void TEscBematech::LerStatus(TPosPrinterStatus& AStatus) {
    try {
        // Bits 2 and 4 of the first byte both add stImprimindo, and bits 2 and 5 of the second
        // both add stSemPapel. Drawer and cover are reported open when bits 4 and 7 of the second
        // byte are clear.
        const ByteString r = Consultar(FPosPrinter, Bytes({0x1D, 0xF8, 0x31}), 5);
        if (BitLigado(r[0], 2)) AStatus.Include(stImprimindo);
        if (BitLigado(r[0], 3)) AStatus.Include(stOffLine);
        if (BitLigado(r[0], 4)) AStatus.Include(stImprimindo);
        if (BitLigado(r[1], 1)) AStatus.Include(stPoucoPapel);
        if (BitLigado(r[1], 2)) AStatus.Include(stSemPapel);
        if (!BitLigado(r[1], 4)) AStatus.Include(stGavetaAberta);
        if (BitLigado(r[1], 5)) AStatus.Include(stSemPapel);
        if (BitLigado(r[1], 6)) AStatus.Include(stErro);
        if (!BitLigado(r[1], 7)) AStatus.Include(stTampaAberta);
    } catch (const std::exception&) {
        AStatus.Include(stErroLeitura);
    }
}

std::string TEscBematech::LerInfo() {
    auto linha = [](const char* nome, const ByteString& valor) {
        // Each value is converted from the printer's 8-bit text and written as Name=value followed
        // by CRLF.
        return std::string(nome) + "=" + common::AnsiParaTexto(valor) + "\r\n";
    };
    std::string info;
    // Unlike LerStatus, these exchanges are not caught, so a device error ends LerInfo.
    info += linha("Modelo", FPosPrinter.TxRx(Bytes({0x1D, 0xF9, 0x27, 0x00}), 10, 500, false));
    info += linha("Serial", FPosPrinter.TxRx(Bytes({0x1D, 0xF9, 0x27, 0x01}), 0, 500, false));
    info += linha("Firmware", FPosPrinter.TxRx(Bytes({0x1D, 0xF9, 0x27, 0x03}), 3, 500, false));
    const ByteString st = Consultar(FPosPrinter, Bytes({0x1D, 0xF8, 0x31}), 5);
    // The cutter is reported as 1 when bit 2 of the third status byte is clear.
    info += std::string("Guilhotina=") + (BitLigado(st[2], 2) ? "0" : "1") + "\r\n";
    return info;
}

ByteString TEscBematech::ComandoImprimirImagemRasterStr(const ByteString& RasterStr, int AWidth, int) {
    // The height argument is not used.
    return ComandoImagemColunas(FPosPrinter, RasterStr, AWidth);
}

ByteString TEscBematech::ComandoLogo() {
    const TConfigLogo& c = FPosPrinter.ConfigLogo();
    int n;
    // With two key codes, "1" and "2" give logo 12. An unreadable pair falls back to 1; the job
    // defaults 32 32 are two spaces, which do not parse, so they print logo 1. When KeyCode2 is 0,
    // the legacy mapping of KeyCode1 is used instead.
    if (c.KeyCode2() != 0) {
        n = NumeroKeyCodes(c.KeyCode1(), c.KeyCode2());
        if (n < 0) n = 1;
    } else {
        n = KeyCodeLegado(c.KeyCode1());
    }
    // Bit 1 means double width and bit 2 double height; for example, FatorX 2 with FatorY 1 gives
    // 1, and both at 2 gives 3.
    const int m = (c.FatorX() > 1 ? 1 : 0) + (c.FatorY() > 1 ? 2 : 0);
    return Bytes({0x1C, 0x70, static_cast<unsigned char>(n), static_cast<unsigned char>(m)});
}

void TEscBematech::ExigirLogoUm() const {
    const TConfigLogo& c = FPosPrinter.ConfigLogo();
    if (c.KeyCode1() != 1 || c.KeyCode2() != 0)
        throw EPosPrinterException("Bematech apenas aceitas KeyCode1=1, KeyCode2=0");
}

ByteString TEscBematech::ComandoGravarLogoRasterStr(const ByteString& RasterStr, int AWidth, int AHeight) {
    ExigirLogoUm();
    return ComandoGravarLogoLegado(RasterStr, AWidth, AHeight, 1);
}

ByteString TEscBematech::ComandoApagarLogo() {
    ExigirLogoUm();
    // Erasing stores a single zero byte as a 1 by 1 image under key code 1.
    return ComandoGravarLogoLegado(ByteString(1, '\0'), 1, 1, 1);
}

std::unique_ptr<TPosPrinterClass> CriarEscBematech(TPosPrinter& AOwner) {
    return std::make_unique<TEscBematech>(AOwner);
}

}  // namespace mesaflux::posprinter
