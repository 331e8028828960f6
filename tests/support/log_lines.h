// Reads a trace log written as "-- dd/mm hh:nn:ss:zzz <text>" CR LF lines (the device's
// log; the printer's "-- <stamp> - <text>" keeps its "- ") and gives the texts after the
// time stamp, in order.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mesaflux::testing {

std::vector<std::string> LogTexts(const std::filesystem::path& file);

// Whether `lines` holds `wanted` as a subsequence, in that order (other lines may sit
// between them).
bool HasInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted);

}  // namespace mesaflux::testing
