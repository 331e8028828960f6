/*
 * Creates a uniquely named scratch folder that is deleted with its owner, plus whole-file read and
 * write helpers.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace mesaflux::testing {

TempDir::TempDir(const std::string& tag) {
    // Example: tag "ini" gives <temp>/mesaflux-ini-XXXXXX; mkdtemp replaces the six X in the
    // writable copy below.
    std::string pattern = (std::filesystem::temp_directory_path() / ("mesaflux-" + tag + "-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    FPath = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
    std::filesystem::remove_all(FPath, ec);
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    // The file is opened binary, so CR LF and NUL bytes come through as they are.
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Checked after the write, so both a failed open and a failed write raise.
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

}  // namespace mesaflux::testing
