// Where the program and its files live: the running executable, the settings file
// and the per-user folders of the desktop's base-directory convention.
// Pure functions of the environment; safe from any thread.
#pragma once

#include <string>

namespace mesaflux::platform {

// Full path of the running executable.
std::string CaminhoPrograma();

// Folder of the running executable.
std::string PastaPrograma();

// The settings file: "ServerPrintMesaflux.ini" beside the program when that folder is
// writable, else under $XDG_CONFIG_HOME/ServerPrintMesaflux/.
std::string ArquivoConfiguracaoPadrao();

// $XDG_STATE_HOME (or ~/.local/state) + "/ServerPrintMesaflux".
std::string PastaEstado();

// Whether the current process may create files in `folder`.
bool PastaGravavel(const std::string& folder);

}  // namespace mesaflux::platform
