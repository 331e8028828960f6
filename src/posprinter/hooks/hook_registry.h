// The vendor USB libraries the printer component can bind, in the order it tries them:
// a port naming no brand takes the first usable one. Filled once (Elgin, then Epson)
// before first use; RegistrarHook after start-up must not race with lookups.
#pragma once

#include "posprinter/hooks/pos_printer_hook.h"

#include <memory>
#include <string>
#include <vector>

namespace mesaflux::posprinter {

// What the registry knows of one hook class.
struct TPosPrinterHookClass {
    std::string (*Brand)();
    bool (*CanInitilize)();
    std::unique_ptr<TPosPrinterHook> (*Criar)();
};

// The registered classes, in registration order.
const std::vector<TPosPrinterHookClass>& HooksRegistrados();
// Appends `AClasse` unless a class of the same brand is already there.
void RegistrarHook(const TPosPrinterHookClass& AClasse);

// The class of `ABrand` (upper case), or nullptr.
const TPosPrinterHookClass* HookDaMarca(const std::string& ABrand);
// The brand of the first class whose library can be used here; empty when none.
std::string PrimeiraMarcaDisponivel();

}  // namespace mesaflux::posprinter
