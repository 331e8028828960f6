// Appending bytes and log lines to files (trace logs of the printer and the device).
// Thread-safe as far as the file system is: each call opens, writes once and closes.
#pragma once

#include "common/byte_string.h"

#include <string>
#include <string_view>

namespace mesaflux::common {

// Writes `bytes` to `arquivo`: appended when `anexar` and the file exists, otherwise the
// file is created (emptied). Missing folders are created when `criarPastas`. CR LF follows
// the bytes when `quebraLinha`. Does nothing for an empty name, nor when the file exists
// and `bytes` is empty. Throws std::system_error when the file cannot be written.
void GravarArquivo(const std::string& arquivo, std::string_view bytes, bool anexar,
                   bool criarPastas, bool quebraLinha);

// Appends one line + CR LF to `arquivo` (created when missing, its folder is not), in its
// readable form (TextoLegivel) when `traduz`. Never throws; an empty name does nothing.
void GravarLinhaLog(const std::string& arquivo, std::string_view linha, bool traduz);

}  // namespace mesaflux::common
