// The fixed lists of the workbench: printer models, code pages and the suggested ports.
// Safe from any thread (the port list asks the spooler and the serial port search).
#pragma once

#include <string>
#include <vector>

namespace mesaflux::device {
class TDevice;
}

namespace mesaflux::workbench {

// The model names in enumeration order (index 1 is the Epson set that jobs use).
std::vector<std::string> ListaModelos();

// The code page names in enumeration order.
std::vector<std::string> ListaPaginasCodigo();

// The serial ports the device finds (numbers up to 64), the parallel ports, a shared
// printer, a file, a network printer example, "RAW:" + each installed printer in the
// spooler's order, then the usual Linux serial devices and a file. A spooler that
// cannot be asked adds no printers.
std::vector<std::string> ListaPortas(device::TDevice& dispositivo);

}  // namespace mesaflux::workbench
