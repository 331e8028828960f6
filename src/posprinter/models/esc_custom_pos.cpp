#include "posprinter/models/esc_custom_pos.h"

#include "common/code_page.h"
#include "common/text_utils.h"
#include "posprinter/pos_printer.h"
#include "posprinter/pos_printer_exception.h"

#include <algorithm>
#include <cstdint>

namespace mesaflux::posprinter {

namespace {

// Callers make sure the answer is not empty first.
unsigned char Byte0(const ByteString& r) { return static_cast<unsigned char>(r[0]); }

// Model name from the answer of GS I FF (K3 family).
const char* NomeFamiliaK3(const ByteString& r) {
    // Only a two-byte answer starting with 0x02 is looked up; any other answer gives no name, so
    // LerInfo shows the raw bytes.
    if (r.size() != 2 || r[0] != '\x02') return nullptr;
    switch (static_cast<unsigned char>(r[1])) {
        case 0x0A: return "K3";
        case 0x29: return "Q3X";
        case 0x4F: return "Q3X ETH";
        default: return nullptr;
    }
}

// Model name from the answer of GS I 5 (KUBE family).
const char* NomeFamiliaKube(const ByteString& r) {
    // Only a one-byte answer is looked up.
    if (r.size() != 1) return nullptr;
    switch (Byte0(r)) {
        case 0xBC: return "KUBE II";
        case 0xA6: return "KUBE II ETH";
        default: return nullptr;
    }
}

}  // namespace

TEscCustomPos::TEscCustomPos(TPosPrinter& AOwner) : TEscPosEpson(AOwner) {
    FModeloStr = "EscCustomPos";
    FTagsNaoSuportadas = {"<msi>",        "</beep>",      "<mp>",         "</mp>",
                          "</mp_imprimir>", "<mp_direcao>", "<mp_esquerda>", "<mp_topo>",
                          "<mp_largura>", "<mp_altura>",  "<mp_espaco>",  "</mp_configurar>"};
    FCmd.CorteTotal = Bytes({0x1B, 0x69});
    FCmd.CorteParcial = Bytes({0x1B, 0x6D});
    FCmd.Beep.clear();
    FCmd.ImprimePagina.clear();
    FCmd.LigaModoPagina.clear();
    FCmd.DesligaModoPagina.clear();
    // Italic and condensed only exist as bits of ESC ! here.
    FCmd.LigaItalico.clear();
    FCmd.DesligaItalico.clear();
    FCmd.LigaCondensado.clear();
    FCmd.DesligaCondensado.clear();
}

ByteString TEscCustomPos::ComandoFonte(TPosTipoFonte TipoFonte, bool Ligar) {
    switch (TipoFonte) {
        case ftCondensado:
        case ftExpandido:
        case ftNegrito:
        case ftSublinhado:
        case ftAlturaDupla:
        // Every style, including italic and condensed, whose separate commands are cleared, is set
        // through ComandoModoImpressao with true as its last argument.
        case ftItalico: return ComandoModoImpressao(TipoFonte, Ligar, true);
        default: return TEscPosEpson::ComandoFonte(TipoFonte, Ligar);
    }
}

ByteString TEscCustomPos::ComandoQrCode(const ByteString& ACodigo) {
    // The length field is two bytes; a longer code would be cut and the rest printed.
    if (ACodigo.size() + 3 > 0xFFFF) throw EPosPrinterException("QRCode muito grande");
    const TConfigQRCode& c = FPosPrinter.ConfigQRCode();
    ByteString r;
    r.reserve(ACodigo.size() + 40);
    r += Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x41});
    // Model 2 sends 0x00, and any other model sends 0x01.
    r += static_cast<char>(c.Tipo() == 2 ? 0x00 : 0x01);
    r += Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x42});
    // The module size is at least 2: 1 becomes 2, and 4 stays 4.
    r += static_cast<char>(std::max(c.LarguraModulo(), 2));
    r += Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45});
    r += static_cast<char>(c.ErrorLevel());
    r += Bytes({0x1D, 0x28, 0x6B});
    r += common::InteiroLE(static_cast<std::int64_t>(ACodigo.size() + 3), 2);
    r += Bytes({0x31, 0x50, 0x31});
    r += ACodigo;
    // Function 0x51 prints the symbol stored just above.
    r += Bytes({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x31});
    return r;
}

// No page-mode set-up is sent.
ByteString TEscCustomPos::ComandoConfiguraModoPagina() { return {}; }

std::string TEscCustomPos::LerInfo() {
    std::string info = "Fabricante=CUSTOM\r\n";

    // The four bytes of the GS I 3 answer are taken as the firmware text.
    const ByteString firmware = FPosPrinter.TxRx(Bytes({0x1D, 0x49, 0x03}), 4, 500, false);
    info += "Firmware=" + common::AnsiParaTexto(firmware) + "\r\n";

    ByteString r = FPosPrinter.TxRx(Bytes({0x1D, 0x49, 0x01}), 1, 500, false);
    const char* nome = nullptr;
    // Answers 0x8E or 0xFF lead to GS I 0xFF for the K3 family, and 0x5F or 0x65 lead to GS I 5
    // for the KUBE family. An answer with no name is shown as readable text of the last reply.
    if (!r.empty() && (Byte0(r) == 0x8E || Byte0(r) == 0xFF)) {
        r = FPosPrinter.TxRx(Bytes({0x1D, 0x49, 0xFF}), 2, 500, false);
        nome = NomeFamiliaK3(r);
    } else if (!r.empty() && (Byte0(r) == 0x5F || Byte0(r) == 0x65)) {
        r = FPosPrinter.TxRx(Bytes({0x1D, 0x49, 0x05}), 1, 500, false);
        nome = NomeFamiliaKube(r);
    }
    info += std::string("Modelo=") + (nome ? std::string(nome) : common::TextoLegivel(r)) + "\r\n";

    const ByteString tipo = FPosPrinter.TxRx(Bytes({0x1D, 0x49, 0x02}), 1, 500, false);
    // The cutter is 1 when bit 1 of the GS I 2 answer is set; with no answer, the line is left
    // out.
    if (!tipo.empty()) info += std::string("Guilhotina=") + (BitLigado(Byte0(tipo), 1) ? "1" : "0") + "\r\n";
    return info;
}

ByteString TEscCustomPos::ComandoImprimirImagemRasterStr(const ByteString& RasterStr, int AWidth, int) {
    return ComandoImagemColunas(FPosPrinter, RasterStr, AWidth);
}

ByteString TEscCustomPos::ComandoGravarLogoRasterStr(const ByteString&, int, int) {
    // Key codes are checked only when KeyCode2 is not 0. The call raises either way, so the check
    // only decides which message comes out.
    if (FPosPrinter.ConfigLogo().KeyCode2() != 0) VerificarKeyCodes();
    throw EPosPrinterException("Comando GravarLogoRasterStr ainda não suportado na CustomPos");
}

ByteString TEscCustomPos::ComandoApagarLogo() {
    if (FPosPrinter.ConfigLogo().KeyCode2() != 0) VerificarKeyCodes();
    throw EPosPrinterException("Comando ApagarLogo ainda não suportado na CustomPos");
}

void TEscCustomPos::VerificarKeyCodes() {
    const TConfigLogo& c = FPosPrinter.ConfigLogo();
    if (c.KeyCode1() != 1 || c.KeyCode2() != 0)
        throw EPosPrinterException("Custom apenas aceitas KeyCode1=1, KeyCode2=0");
}

std::unique_ptr<TPosPrinterClass> CriarEscCustomPos(TPosPrinter& AOwner) {
    return std::make_unique<TEscCustomPos>(AOwner);
}

}  // namespace mesaflux::posprinter
