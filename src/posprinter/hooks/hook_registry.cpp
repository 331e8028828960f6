/*
 * Keeps the process-wide list of hook classes, each held as three function pointers: brand,
 * library test and factory. The list is built on first use with Elgin before Epson, and every
 * lookup walks it in that order.
 */
#include "posprinter/hooks/hook_registry.h"

#include "posprinter/hooks/elgin_usb_printer.h"
#include "posprinter/hooks/epson_usb_printer.h"

namespace mesaflux::posprinter {

namespace {

template <typename T>
TPosPrinterHookClass Classe() {
    // The factory hands back the concrete hook as the base type, so one pointer type serves every
    // class.
    return {&T::Brand, &T::CanInitilize, [] { return std::unique_ptr<TPosPrinterHook>(std::make_unique<T>()); }};
}

std::vector<TPosPrinterHookClass>& Registro() {
    // The function-local static is built once, on the first call of any function here.
    static std::vector<TPosPrinterHookClass> lista{Classe<TElginUSBPrinter>(), Classe<TEpsonUSBPrinter>()};
    return lista;
}

}  // namespace

const std::vector<TPosPrinterHookClass>& HooksRegistrados() { return Registro(); }

void RegistrarHook(const TPosPrinterHookClass& AClasse) {
    // Brands are compared exactly, so a brand differing only in case is added as a new entry.
    if (!HookDaMarca(AClasse.Brand())) Registro().push_back(AClasse);
}

const TPosPrinterHookClass* HookDaMarca(const std::string& ABrand) {
    for (const TPosPrinterHookClass& c : Registro())
        if (c.Brand() == ABrand) return &c;
    return nullptr;
}

std::string PrimeiraMarcaDisponivel() {
    for (const TPosPrinterHookClass& c : Registro())
        if (c.CanInitilize()) return c.Brand();
    return {};
}

}  // namespace mesaflux::posprinter
