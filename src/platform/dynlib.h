// A shared library loaded at run time by its full path (never through the library search
// path), and the addresses of its functions. Failures raise EDynLibError with the
// loader's message. Not thread-safe: one owner.
#pragma once

#include <string>

namespace mesaflux::platform {

class DynLib {
public:
    DynLib() = default;
    ~DynLib();
    DynLib(const DynLib&) = delete;
    DynLib& operator=(const DynLib&) = delete;

    // `path` must be absolute.
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return FHandle != nullptr; }
    const std::string& Path() const { return FPath; }

    // Address of an exported function; raises when it is missing.
    void* Symbol(const std::string& name) const;
    // Same, nullptr when missing.
    void* FindSymbol(const std::string& name) const;

private:
    void* FHandle = nullptr;
    std::string FPath;
};

}  // namespace mesaflux::platform
