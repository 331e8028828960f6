// The command set of Custom receipt printers (model ppCustomPos): the Epson set without
// page mode, italics by ESC !, its own QR code, column pictures, legacy logos only, and
// the Custom information queries. Same thread rules as the owning TPosPrinter.
#pragma once

#include "posprinter/esc_pos_epson.h"

#include <memory>
#include <string>

namespace mesaflux::posprinter {

class TEscCustomPos : public TEscPosEpson {
public:
    explicit TEscCustomPos(TPosPrinter& AOwner);

    // Condensed, bold, double height, double width, italic and underline as one ESC !
    // for the status after the change, then reverse again when it is on.
    ByteString ComandoFonte(TPosTipoFonte TipoFonte, bool Ligar) override;
    // GS ( k model, size, level, store, print; raises EPosPrinterException
    // "QRCode muito grande" for data beyond the two-byte length.
    ByteString ComandoQrCode(const ByteString& ACodigo) override;
    // No page mode: empty.
    ByteString ComandoConfiguraModoPagina() override;
    // GS I 3, 1, FF or 5, and 2 through the owner's TxRx; device errors pass through.
    std::string LerInfo() override;
    // ESC * column pictures whatever the key codes.
    ByteString ComandoImprimirImagemRasterStr(const ByteString& RasterStr, int AWidth, int AHeight) override;
    // Not supported: EPosPrinterException (the key-code error first for a non-zero KeyCode2).
    ByteString ComandoGravarLogoRasterStr(const ByteString& RasterStr, int AWidth, int AHeight) override;
    ByteString ComandoApagarLogo() override;

    // KeyCode1 must be 1 and KeyCode2 0, else EPosPrinterException.
    void VerificarKeyCodes() override;
};

std::unique_ptr<TPosPrinterClass> CriarEscCustomPos(TPosPrinter& AOwner);

}  // namespace mesaflux::posprinter
