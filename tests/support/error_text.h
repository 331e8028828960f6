// The message of the error a piece of code raises, for tests that compare the system's
// own error texts. Header only; safe from any thread.
#pragma once

#include <exception>
#include <string>

namespace mesaflux::testing {

// The what() of the `E` that `f` raises; "" when it raises nothing. Other errors pass.
template <typename E = std::exception, typename F>
std::string Erro(F f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "";
}

}  // namespace mesaflux::testing
