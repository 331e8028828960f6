/*
 * Resolves a request path to a real file inside a folder and picks a content type for it.
 * ResolveInside canonicalises the folder and the joined path, which resolves ".." and symbolic
 * links. It then requires the folder's components to be a prefix of the file's. ContentTypeFor
 * checks two tables in turn.
 */
#include "server/static_files.h"

#include "server/event_params.h"

#include <filesystem>

namespace mesaflux::server {
namespace fs = std::filesystem;

std::optional<std::string> ResolveInside(const std::string& folder, const std::string& relative) {
    if (folder.empty()) return std::nullopt;
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return std::nullopt;
    std::string rel = relative;
    while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
    // An empty remainder would name the folder itself, and an embedded NUL byte cannot be passed
    // to the file system.
    if (rel.empty() || rel.find('\0') != std::string::npos) return std::nullopt;
    // canonical sets ec for a file that does not exist, so such requests end here.
    const fs::path real = fs::canonical(root / rel, ec);
    if (ec || !fs::is_regular_file(real, ec)) return std::nullopt;
    // Inside means the root's components are a prefix of the file's.
    auto r = root.begin();
    auto f = real.begin();
    // For example, root /srv/www and "../etc/x" resolve to /srv/etc/x. The components differ at
    // www against etc, so nothing is returned.
    for (; r != root.end(); ++r, ++f)
        if (f == real.end() || *r != *f) return std::nullopt;
    return real.string();
}

std::string ContentTypeFor(const std::string& path) {
    static const std::pair<const char*, const char*> known[] = {
        {".HTML", "text/html"}, {".PHP", "text/php"}, {".PNG", "image/png"}, {".BMP", "image/bmp"},
        {".ICO", "image/ico"}, {".GIF", "image/gif"}, {".JPG", "image/jpg"}, {".JS", "application/javascript"},
        {".PDF", "application/pdf"}, {".ZIP", "application/zip"}, {".RAR", "application/rar"}, {".CSS", "text/css"}};
    // These texts match anywhere in the path, not only at its end, so the first listed text the
    // path contains wins.
    for (const auto& [text, type] : known)
        if (ContainsText(path, text)) return type;
    static const std::pair<const char*, const char*> byExtension[] = {
        {".htm", "text/html"}, {".txt", "text/plain"}, {".json", "application/json"}, {".xml", "application/xml"},
        {".svg", "image/svg+xml"}, {".jpeg", "image/jpeg"}, {".webp", "image/webp"}, {".woff", "font/woff"},
        {".woff2", "font/woff2"}, {".csv", "text/csv"}, {".map", "application/json"}, {".log", "text/plain"}};
    // Only the last extension counts, compared with SameText; a path with no extension falls
    // through to application/octet-stream.
    const std::string ext = fs::path(path).extension().string();
    for (const auto& [e, type] : byExtension)
        if (SameText(ext, e)) return type;
    return "application/octet-stream";
}

}  // namespace mesaflux::server
