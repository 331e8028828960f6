#include "posprinter/pos_printer_models.h"

namespace mesaflux::posprinter {

std::unique_ptr<TPosPrinterClass> CriarPosPrinterClass(TPosPrinterModelo AModelo, TPosPrinter& AOwner) {
    switch (AModelo) {
        default:
            return std::make_unique<TPosPrinterClass>(AOwner);
    }
}

}  // namespace mesaflux::posprinter
