/*
 * Keeps a module's event collections in the order they were added and finds an event through the
 * collection name a request uses. Each collection lives on the heap, so the reference
 * AddCollection returns survives later additions.
 */
#include "server/server_method_module.h"

namespace mesaflux::server {

TServerEvents& TServerMethodModule::AddCollection(std::string componentName) {
    FCollections.push_back(std::make_unique<TServerEvents>(std::move(componentName)));
    return *FCollections.back();
}

bool TServerMethodModule::Addresses(const TServerEvents& c, std::string_view name) const {
    if (name.empty()) return c.ContextName.empty();
    // For example, class "TDm" with component "Events" answers to "Events", "TDm.Events" or its
    // ContextName.
    return SameText(name, c.ContextName) || SameText(name, c.Name()) || SameText(name, FClassName + "." + c.Name());
}

TServerEvent* TServerMethodModule::FindEvent(std::string_view serverEventsName, std::string_view eventName,
                                             TServerEvents** collection) {
    // The first match in insertion order wins, so an event of the same name in a later addressed
    // collection is never reached.
    for (auto& c : FCollections) {
        if (!Addresses(*c, serverEventsName)) continue;
        if (TServerEvent* e = c->Find(eventName)) {
            if (collection) *collection = c.get();
            return e;
        }
    }
    return nullptr;
}

}  // namespace mesaflux::server
