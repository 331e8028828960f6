#include "posprinter/models/esc_pos_star.h"

namespace mesaflux::posprinter {

TEscPosStar::TEscPosStar(TPosPrinter& AOwner) : TEscPosEpson(AOwner) {
    FModeloStr = "EscPosStar";
    // Star's emulation has no GS V; ESC d 2 feeds and cuts, the same for both cut kinds.
    FCmd.CorteTotal = ByteString("\x1B\x64\x02", 3);
    FCmd.CorteParcial = FCmd.CorteTotal;
}

std::unique_ptr<TPosPrinterClass> CriarEscPosStar(TPosPrinter& AOwner) {
    return std::make_unique<TEscPosStar>(AOwner);
}

}  // namespace mesaflux::posprinter
