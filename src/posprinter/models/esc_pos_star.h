// The command set of Star printers in their ESC/POS emulation (model ppEscPosStar): the
// Epson set with the Star cut command. Same thread rules as the owning TPosPrinter.
#pragma once

#include "posprinter/esc_pos_epson.h"

#include <memory>

namespace mesaflux::posprinter {

class TEscPosStar : public TEscPosEpson {
public:
    explicit TEscPosStar(TPosPrinter& AOwner);
};

std::unique_ptr<TPosPrinterClass> CriarEscPosStar(TPosPrinter& AOwner);

}  // namespace mesaflux::posprinter
