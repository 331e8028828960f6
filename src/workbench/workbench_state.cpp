/*
 * Keeps the observer list copy-on-write: Assinar and Cancelar build a new list under the mutex and
 * swap it in. Notificar takes the current list under the lock and calls each observer outside it.
 */
#include "workbench/workbench_state.h"

namespace mesaflux::workbench {

std::size_t TObservadores::Assinar(TObservador o) {
    std::lock_guard lock(FMutex);
    auto nova = std::make_shared<TLista>(*FLista);
    // Ids start at 1 and only ever increase, so an id that has been cancelled is not handed out
    // again.
    const std::size_t id = FProximo++;
    nova->emplace_back(id, std::move(o));
    FLista = std::move(nova);
    return id;
}

void TObservadores::Cancelar(std::size_t id) {
    std::lock_guard lock(FMutex);
    auto nova = std::make_shared<TLista>(*FLista);
    std::erase_if(*nova, [id](const auto& p) { return p.first == id; });
    FLista = std::move(nova);
}

void TObservadores::Notificar(const TAlteracao& a) const {
    std::shared_ptr<const TLista> lista;
    {
        std::lock_guard lock(FMutex);
        lista = FLista;
    }
    // Outside the lock, so an observer may subscribe or cancel.
    for (const auto& p : *lista) p.second(a);
}

}  // namespace mesaflux::workbench
