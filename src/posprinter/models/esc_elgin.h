// The command set of Elgin receipt printers (model ppEscVox): the Bematech set with its
// own drawer pulse, QR code (GS o / GS k 0x0B) and one-byte ENQ status.
// Same thread rules as the owning TPosPrinter.
#pragma once

#include "posprinter/models/esc_bematech.h"

#include <memory>

namespace mesaflux::posprinter {

class TEscElgin : public TEscBematech {
public:
    explicit TEscElgin(TPosPrinter& AOwner);

    ByteString ComandoQrCode(const ByteString& ACodigo) override;
    ByteString ComandoGaveta(int NumGaveta) override;
    // ENQ, 1 byte; never raises: a failed read adds stErroLeitura.
    void LerStatus(TPosPrinterStatus& AStatus) override;
};

// The command set for ppEscVox.
std::unique_ptr<TPosPrinterClass> CriarEscElgin(TPosPrinter& AOwner);

}  // namespace mesaflux::posprinter
