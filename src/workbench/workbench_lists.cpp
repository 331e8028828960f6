/*
 * Builds the choice lists the workbench offers: every printer model and every code page, found by
 * walking each enumeration from its first value to its last, and the ports as the serial ports
 * found, followed by fixed suggestions and the spooler's printers.
 */
#include "workbench/workbench_lists.h"

#include "device/device.h"
#include "platform/spooler.h"
#include "posprinter/pos_printer_types.h"

#include <exception>

namespace mesaflux::workbench {

std::vector<std::string> ListaModelos() {
    std::vector<std::string> r;
    // Only models between ppTexto and ppEscPosStar are listed, in enumeration order.
    for (int i = posprinter::ppTexto; i <= posprinter::ppEscPosStar; ++i)
        r.emplace_back(posprinter::NomeModelo(static_cast<posprinter::TPosPrinterModelo>(i)));
    return r;
}

std::vector<std::string> ListaPaginasCodigo() {
    std::vector<std::string> r;
    for (int i = posprinter::pcNone; i <= posprinter::pc1252; ++i)
        r.emplace_back(posprinter::NomePaginaCodigo(static_cast<posprinter::TPosPaginaCodigo>(i)));
    return r;
}

std::vector<std::string> ListaPortas(device::TDevice& dispositivo) {
    std::vector<std::string> r;
    // Serial ports numbered up to 64 are found and appended first, so they lead the list.
    dispositivo.AcharPortasSeriais(r, 64);
    r.insert(r.end(), {"LPT1", "LPT2", "\\\\localhost\\Epson", "c:\\temp\\ecf.txt", "TCP:192.168.0.31:9100"});
    try {
        for (const auto& nome : platform::ListPrinters().Names) r.push_back("RAW:" + nome);
    } catch (const std::exception&) {
        // The list only offers choices; without a spooler there are no printers to offer.
    }
    // Linux device names come after the other suggestions, so each platform has examples.
    r.insert(r.end(), {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyUSB1", "/tmp/ecf.txt"});
    return r;
}

}  // namespace mesaflux::workbench
