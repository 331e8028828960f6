#include "posprinter/pos_printer_models.h"

namespace mesaflux::posprinter {

std::unique_ptr<TPosPrinterClass> CriarPosPrinterClass(TPosPrinterModelo AModelo, TPosPrinter& AOwner) {
    switch (AModelo) {
        case ppEscPosEpson:
            return CriarEscPosEpson(AOwner);
        default:
            // Families without a command set of their own print as plain text.
            return std::make_unique<TPosPrinterClass>(AOwner);
    }
}

}  // namespace mesaflux::posprinter
