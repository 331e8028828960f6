/*
 * Turns a CR LF trace log into the texts after each time stamp and checks that expected texts
 * occur in order among them.
 */
#include "support/log_lines.h"

#include "support/temp_dir.h"

#include <regex>

namespace mesaflux::testing {

std::vector<std::string> LogTexts(const std::filesystem::path& file) {
    static const std::regex stamp(R"(^-- \d\d/\d\d \d\d:\d\d:\d\d:\d\d\d )");
    std::vector<std::string> out;
    const std::string all = ReadFile(file);
    std::size_t pos = 0;
    while (pos < all.size()) {
        // Only CR LF ends a line; a lone LF stays inside the text, and a final CR LF adds no empty
        // line.
        std::size_t end = all.find("\r\n", pos);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(pos, end - pos);
        std::smatch m;
        // Lines without the stamp are kept whole.
        if (std::regex_search(line, m, stamp)) line = line.substr(m.length(0));
        out.push_back(line);
        pos = end + 2;
    }
    return out;
}

bool HasInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    std::size_t w = 0;
    for (const auto& l : lines)
        if (w < wanted.size() && l == wanted[w]) ++w;
    return w == wanted.size();
}

}  // namespace mesaflux::testing
