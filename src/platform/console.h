// Reading a secret from standard input: without echo when it is a terminal.
#pragma once

#include <string>

namespace mesaflux::platform {

// Shows `prompt` on standard error when standard input is a terminal, reads one line
// without echoing it and returns it without its line break. Throws std::runtime_error
// when standard input is closed before a line arrives.
std::string LerSegredo(const std::string& prompt);

}  // namespace mesaflux::platform
