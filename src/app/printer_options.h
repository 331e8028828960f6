// Checks shared by the commands that drive a printer.
#pragma once

#include "posprinter/pos_printer_types.h"

#include <string>

namespace mesaflux::app {

// CLI11 validator of --model: empty when the name is a printer model.
inline std::string ValidarModelo(const std::string& nome) {
    return posprinter::ModeloPorNome(nome) ? std::string() : "unknown printer model: " + nome;
}

}  // namespace mesaflux::app
