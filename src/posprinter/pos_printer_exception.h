// The error kind of the printer component and its command sets; carries the
// Portuguese message shown to the operator.
#pragma once

#include <stdexcept>
#include <string>

namespace mesaflux::posprinter {

class EPosPrinterException : public std::runtime_error {
public:
    explicit EPosPrinterException(const std::string& msg) : std::runtime_error(msg) {}
};

}  // namespace mesaflux::posprinter
