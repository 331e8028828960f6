// The command set of model ppEscEpsonP2: only a command table and the tags its
// printers cannot print; every builder keeps the base behaviour.
// Same thread rules as the owning TPosPrinter.
#pragma once

#include "posprinter/pos_printer_class.h"

#include <memory>

namespace mesaflux::posprinter {

class TEscEpsonP2 : public TPosPrinterClass {
public:
    explicit TEscEpsonP2(TPosPrinter& AOwner);
};

// The command set for ppEscEpsonP2.
std::unique_ptr<TPosPrinterClass> CriarEscEpsonP2(TPosPrinter& AOwner);

}  // namespace mesaflux::posprinter
