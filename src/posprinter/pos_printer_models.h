// Choice of the command set by printer model. Each model family defines its own
// creation function in its own file; CriarPosPrinterClass picks one by model.
// Called by the component when its Modelo changes; same thread rules as the component.
#pragma once

#include "posprinter/pos_printer_class.h"
#include "posprinter/pos_printer_types.h"

#include <memory>

namespace mesaflux::posprinter {

class TPosPrinter;

// The command set of `AModelo` for `AOwner`; the base (plain text) set for
// `ppTexto` and for any model whose family is not built in.
std::unique_ptr<TPosPrinterClass> CriarPosPrinterClass(TPosPrinterModelo AModelo, TPosPrinter& AOwner);

// One creation function per family, each defined beside its command set.
std::unique_ptr<TPosPrinterClass> CriarEscPosEpson(TPosPrinter& AOwner);  // esc_pos_epson.cpp

}  // namespace mesaflux::posprinter
