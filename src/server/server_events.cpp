/*
 * Holds one named event's routes, parameter declarations and handler, and an ordered list of such
 * events. AdmitsMethod turns the route set into a yes or no for each HTTP method, and
 * AdmittedMethods lists the admitted methods. CompleteParams merges an event's declarations into a
 * request's parameter list. References returned by Add and pointers returned by Find stay valid
 * only until the next Add, because the vector may reallocate.
 */
#include "server/server_events.h"

#include <stdexcept>

namespace mesaflux::server {

TServerEvent::TServerEvent(std::string name) { SetName(name); }

// A blank or whitespace-only name throws, so the constructor throws for one too. EventName takes
// the name only while FName is still empty, which is at construction, so later renames leave it
// unchanged.
void TServerEvent::SetName(const std::string& name) {
    if (Trim(name).empty()) throw std::invalid_argument("Invalid Event Name");
    if (FName.empty()) EventName = name;
    FName = name;
}

bool TServerEvent::AdmitsMethod(TMethodCode m) const {
    // crAll admits every method whatever else the set holds. The default Routes therefore admits
    // every method, and an empty set admits none.
    if (Routes.count(TRoute::crAll)) return true;
    switch (m) {
        case TMethodCode::GET: return Routes.count(TRoute::crGet) > 0;
        case TMethodCode::POST: return Routes.count(TRoute::crPost) > 0;
        case TMethodCode::PUT: return Routes.count(TRoute::crPut) > 0;
        case TMethodCode::PATCH: return Routes.count(TRoute::crPatch) > 0;
        case TMethodCode::DELETE: return Routes.count(TRoute::crDelete) > 0;
    }
    return false;
}

std::string TServerEvent::AdmittedMethods() const {
    static const std::pair<TMethodCode, const char*> order[] = {
        {TMethodCode::GET, "GET"}, {TMethodCode::POST, "POST"}, {TMethodCode::PUT, "PUT"},
        {TMethodCode::PATCH, "PATCH"}, {TMethodCode::DELETE, "DELETE"}};
    std::string out;
    // The fixed order of the table decides the output, not the set: Routes {crPost, crGet} gives
    // "GET, POST".
    for (const auto& [code, name] : order) {
        if (!AdmitsMethod(code)) continue;
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

void TServerEvent::CompleteParams(TEventParams& params) const {
    // Each declaration is looked up by its name, then by its alias. A match keeps its own value;
    // otherwise a copy of the declaration is added, holding DefaultValue only when that is
    // non-empty.
    for (const auto& def : Params) {
        TEventParam* found = params.ItemsString(def.ParamName);
        if (!found && !def.Alias.empty()) found = params.ItemsString(def.Alias);
        if (found) {
            // Found through an alias under another name: it takes the declared name.
            if (!SameText(found->ParamName, def.ParamName)) found->ParamName = def.ParamName;
            if (found->Alias.empty()) found->Alias = def.Alias;
            continue;
        }
        TEventParam p;
        p.ParamName = def.ParamName;
        p.Alias = def.Alias;
        p.ObjectDirection = def.ObjectDirection;
        p.ObjectValue = def.ObjectValue;
        p.TypeObject = def.TypeObject;
        p.Encoded = def.Encoded;
        if (!def.DefaultValue.empty()) p.SetAsString(def.DefaultValue);
        params.AddParam(std::move(p));
    }
    params.JsonMode = JsonMode;
    if (OnlyPreDefinedParams) {
        // Walks backwards so that Remove(i) never shifts an entry not yet checked. With no
        // declarations at all, every entry is removed.
        for (size_t i = params.Count(); i-- > 0;) {
            bool declared = false;
            for (const auto& def : Params)
                declared = declared || params[i].Matches(def.ParamName) || (!def.Alias.empty() && params[i].Matches(def.Alias));
            if (!declared) params.Remove(i);
        }
    }
}

TServerEvent& TServerEvents::Add(std::string name) {
    FEvents.emplace_back(std::move(name));
    return FEvents.back();
}

TServerEvent* TServerEvents::Find(std::string_view name) {
    for (auto& e : FEvents)
        if (SameText(e.Name(), name)) return &e;
    return nullptr;
}

}  // namespace mesaflux::server
