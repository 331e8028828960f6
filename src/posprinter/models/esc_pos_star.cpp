#include "posprinter/models/esc_pos_star.h"

namespace mesaflux::posprinter {

TEscPosStar::TEscPosStar(TPosPrinter& AOwner) : TEscPosEpson(AOwner) {
    FModeloStr = "EscPosStar";
    // Both cut kinds go out as ESC d 2 on these printers.
    FCmd.CorteTotal = ByteString("\x1B\x64\x02", 3);
    FCmd.CorteParcial = FCmd.CorteTotal;
}

std::unique_ptr<TPosPrinterClass> CriarEscPosStar(TPosPrinter& AOwner) {
    return std::make_unique<TEscPosStar>(AOwner);
}

}  // namespace mesaflux::posprinter
