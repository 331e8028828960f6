// Files served by the event server: resolution strictly inside a folder (no "..",
// no symbolic link leading out), regular files only, and their content types.
// Pure functions of the file system; safe from any thread.
#pragma once

#include <optional>
#include <string>

namespace mesaflux::server {

// The real path of `relative` inside `folder` when it names a regular file there.
std::optional<std::string> ResolveInside(const std::string& folder, const std::string& relative);

// Content type by the first of the known texts the path contains, else by extension.
std::string ContentTypeFor(const std::string& path);

}  // namespace mesaflux::server
