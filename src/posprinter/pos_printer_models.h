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
// `ppTexto` and for any value outside the enumeration.
std::unique_ptr<TPosPrinterClass> CriarPosPrinterClass(TPosPrinterModelo AModelo, TPosPrinter& AOwner);

// One creation function per family, each defined beside its command set.
std::unique_ptr<TPosPrinterClass> CriarEscPosEpson(TPosPrinter& AOwner);    // esc_pos_epson.cpp
std::unique_ptr<TPosPrinterClass> CriarEscBematech(TPosPrinter& AOwner);    // models/esc_bematech.cpp
std::unique_ptr<TPosPrinterClass> CriarEscElgin(TPosPrinter& AOwner);       // models/esc_elgin.cpp
std::unique_ptr<TPosPrinterClass> CriarEscDaruma(TPosPrinter& AOwner);      // models/esc_daruma.cpp
std::unique_ptr<TPosPrinterClass> CriarEscEpsonP2(TPosPrinter& AOwner);     // models/esc_epson_p2.cpp
std::unique_ptr<TPosPrinterClass> CriarEscDiebold(TPosPrinter& AOwner);     // models/esc_diebold.cpp
std::unique_ptr<TPosPrinterClass> CriarEscCustomPos(TPosPrinter& AOwner);   // models/esc_custom_pos.cpp
std::unique_ptr<TPosPrinterClass> CriarEscPosStar(TPosPrinter& AOwner);     // models/esc_pos_star.cpp

}  // namespace mesaflux::posprinter
