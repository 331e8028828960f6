// The command set of Diebold receipt printers (model ppEscDiebold): the Epson set with
// Diebold's barcode, QR code and logo commands and a fixed information text.
// Same thread rules as the owning TPosPrinter.
#pragma once

#include "posprinter/esc_pos_epson.h"

#include <memory>
#include <string>

namespace mesaflux::posprinter {

class TEscDiebold : public TEscPosEpson {
public:
    explicit TEscDiebold(TPosPrinter& AOwner);

    // Code 128 of every kind goes out as plain Code 128 (no code-set prefix).
    ByteString ComandoCodBarras(const std::string& ATag, const ByteString& ACodigo) override;
    // ESC ( k with the alignment of the owner; raises EPosPrinterException
    // "QRCode muito grande" for data beyond the two-byte length.
    ByteString ComandoQrCode(const ByteString& ACodigo) override;
    // GS 0 9 n, n the number written by the two key codes (0 when none, at most 9).
    ByteString ComandoLogo() override;
    // "Fabricante=Diebold"; the printer is not asked.
    std::string LerInfo() override;
};

std::unique_ptr<TPosPrinterClass> CriarEscDiebold(TPosPrinter& AOwner);

}  // namespace mesaflux::posprinter
