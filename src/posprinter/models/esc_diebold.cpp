#include "posprinter/models/esc_diebold.h"

#include "common/text_utils.h"
#include "posprinter/pos_printer.h"
#include "posprinter/pos_printer_exception.h"

#include <cstdint>

namespace mesaflux::posprinter {

namespace {

bool Digito(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The logo number the two key codes spell as characters ("3","7" -> 37); 0 when they
// do not spell a number, 9 when above 8 (the printer's last logo).
unsigned char NumeroLogo(std::uint8_t kc1, std::uint8_t kc2) {
    if (!Digito(kc1) || !Digito(kc2)) return 0;
    const int n = (kc1 - '0') * 10 + (kc2 - '0');
    return static_cast<unsigned char>(n > 8 ? 9 : n);
}

}  // namespace

TEscDiebold::TEscDiebold(TPosPrinter& AOwner) : TEscPosEpson(AOwner) {
    FModeloStr = "EscDiebold";
    FTagsNaoSuportadas = {"<msi>", "<code128c>"};
    // Double width ends with ESC ! 0 on these printers.
    FCmd.DesligaExpandido = Bytes({0x1B, 0x21, 0x00});
    FCmd.LigaItalico = Bytes({0x1B, 0x34});
    FCmd.DesligaItalico = Bytes({0x1B, 0x35});
}

ByteString TEscDiebold::ComandoCodBarras(const std::string& ATag, const ByteString& ACodigo) {
    const TConfigBarras& c = FPosPrinter.ConfigBarras();
    return MontarCodBarrasSemSubtipo(ATag, ACodigo, c.MostrarCodigo(), c.LarguraLinha(), c.Altura());
}

ByteString TEscDiebold::ComandoQrCode(const ByteString& ACodigo) {
    // The length field is two bytes; a longer code would be cut and the rest printed.
    if (ACodigo.size() + 3 > 0xFFFF) throw EPosPrinterException("QRCode muito grande");
    const TConfigQRCode& c = FPosPrinter.ConfigQRCode();
    ByteString r;
    r.reserve(ACodigo.size() + 40);
    r += Bytes({0x1B, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x42});
    r += FPosPrinter.Alinhamento() == alEsquerda ? '0' : '1';
    r += Bytes({0x1B, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43});
    r += static_cast<char>(c.LarguraModulo());
    r += Bytes({0x1B, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45});
    r += static_cast<char>('0' + c.ErrorLevel());
    r += Bytes({0x1B, 0x28, 0x6B});
    r += common::InteiroLE(static_cast<std::int64_t>(ACodigo.size() + 3), 2);
    r += Bytes({0x31, 0x50, 0x30});
    r += ACodigo;
    r += Bytes({0x1B, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30});
    return r;
}

ByteString TEscDiebold::ComandoLogo() {
    const TConfigLogo& c = FPosPrinter.ConfigLogo();
    return Bytes({0x1D, 0x30, 0x39, NumeroLogo(c.KeyCode1(), c.KeyCode2())});
}

std::string TEscDiebold::LerInfo() { return "Fabricante=Diebold\r\n"; }

std::unique_ptr<TPosPrinterClass> CriarEscDiebold(TPosPrinter& AOwner) {
    return std::make_unique<TEscDiebold>(AOwner);
}

}  // namespace mesaflux::posprinter
