/*
 * Maps a printer model to a new command set for the caller to own. Each family comes from its own
 * creation function, and anything else gets the plain text base set.
 */
#include "posprinter/pos_printer_models.h"

namespace mesaflux::posprinter {

std::unique_ptr<TPosPrinterClass> CriarPosPrinterClass(TPosPrinterModelo AModelo, TPosPrinter& AOwner) {
    switch (AModelo) {
        case ppEscPosEpson: return CriarEscPosEpson(AOwner);
        case ppEscBematech: return CriarEscBematech(AOwner);
        case ppEscDaruma: return CriarEscDaruma(AOwner);
        // The Vox model uses the Elgin family's command set.
        case ppEscVox: return CriarEscElgin(AOwner);
        case ppEscDiebold: return CriarEscDiebold(AOwner);
        case ppEscEpsonP2: return CriarEscEpsonP2(AOwner);
        case ppCustomPos: return CriarEscCustomPos(AOwner);
        case ppEscPosStar: return CriarEscPosStar(AOwner);
        default: return std::make_unique<TPosPrinterClass>(AOwner);
    }
}

}  // namespace mesaflux::posprinter
