/*
 * Derives the program's and the user's locations from /proc/self/exe and from environment
 * variables. The settings file goes beside the executable when that folder is writable, and
 * otherwise into the XDG config folder.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace mesaflux::platform {
namespace fs = std::filesystem;

namespace {

fs::path Home() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    return "/root";
}

fs::path XdgDir(const char* variable, const fs::path& fallback) {
    // An empty or relative value is ignored. For example, XDG_STATE_HOME=state gives
    // $HOME/.local/state.
    if (const char* value = std::getenv(variable); value && *value && fs::path(value).is_absolute()) return value;
    return Home() / fallback;
}

}  // namespace

std::string CaminhoPrograma() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string PastaPrograma() {
    const std::string exe = CaminhoPrograma();
    // When /proc/self/exe cannot be read, the current working directory is used as the program
    // folder.
    return exe.empty() ? fs::current_path().string() : fs::path(exe).parent_path().string();
}

bool PastaGravavel(const std::string& folder) {
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string ArquivoConfiguracaoPadrao() {
    const std::string name = "ServerPrintMesaflux.ini";
    const std::string beside = PastaPrograma();
    if (PastaGravavel(beside)) return (fs::path(beside) / name).string();
    return (XdgDir("XDG_CONFIG_HOME", ".config") / "ServerPrintMesaflux" / name).string();
}

std::string PastaEstado() {
    return (XdgDir("XDG_STATE_HOME", fs::path(".local") / "state") / "ServerPrintMesaflux").string();
}

}  // namespace mesaflux::platform
