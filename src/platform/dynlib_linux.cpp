/*
 * Wraps dlopen, dlsym and dlclose behind an owned handle. Open refuses relative paths and closes
 * any library already held. Symbol and Open raise EDynLibError with dlerror's text, while
 * FindSymbol returns nullptr.
 */
#include "platform/dynlib.h"

#include "platform/platform_error.h"

#include <dlfcn.h>

namespace mesaflux::platform {

namespace {

std::string LoaderError() {
    const char* e = ::dlerror();
    return e ? e : "erro desconhecido";
}

}  // namespace

DynLib::~DynLib() { Close(); }

void DynLib::Open(const std::string& path) {
    Close();
    if (path.empty() || path.front() != '/')
        throw EDynLibError("Biblioteca deve ser indicada pelo caminho completo: " + path);
    ::dlerror();
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
    // later call; RTLD_LOCAL keeps its symbols from libraries loaded later.
    FHandle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) throw EDynLibError("Erro ao carregar " + path + ": " + LoaderError());
    FPath = path;
}

void DynLib::Close() {
    if (!FHandle) return;
    ::dlclose(FHandle);
    FHandle = nullptr;
    FPath.clear();
}

void* DynLib::FindSymbol(const std::string& name) const {
    if (!FHandle) return nullptr;
    return ::dlsym(FHandle, name.c_str());
}

void* DynLib::Symbol(const std::string& name) const {
    if (!FHandle) throw EDynLibError("Biblioteca não carregada");
    ::dlerror();
    void* p = ::dlsym(FHandle, name.c_str());
    if (!p) throw EDynLibError("Função " + name + " não encontrada em " + FPath + ": " + LoaderError());
    return p;
}

}  // namespace mesaflux::platform
