/*
 * Prompts on standard error and turns off terminal echo only when standard input is a terminal. It
 * then reads a single line and restores the saved terminal settings before reporting a failure, so
 * a closed input never leaves echo off. A trailing carriage return from CRLF input is removed.
 */
#include "platform/console.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <stdexcept>

namespace mesaflux::platform {

std::string LerSegredo(const std::string& prompt) {
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal) {
        std::cerr << prompt << std::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // TCSAFLUSH also discards input typed before the prompt, so it is not taken as the secret.
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter key was not echoed, so the line break is written here.
        std::cerr << '\n';
    }
    if (!ok) throw std::runtime_error("nenhuma senha recebida na entrada padrão");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace mesaflux::platform
