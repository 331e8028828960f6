// Named events of a server-methods module: their routes, credential flag, reply mode,
// declared parameters and handler. A module builds its collections anew for every
// request, so nothing here is shared between threads.
#pragma once

#include "server/event_params.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace mesaflux::server {

enum class TRoute { crAll, crGet, crPost, crPut, crPatch, crDelete };
enum class TMethodCode { GET, POST, PUT, PATCH, DELETE };

struct TEventParamDef {
    TTypeObject TypeObject = TTypeObject::toParam;
    TObjectDirection ObjectDirection = TObjectDirection::odINOUT;
    TObjectValue ObjectValue = TObjectValue::ovString;
    std::string ParamName;
    std::string Alias;
    bool Encoded = true;
    std::string DefaultValue;
};

// Handler of an event: reads and writes the parameter list, sets the reply text.
using TReplyEvent = std::function<void(TEventParams& params, std::string& result)>;

class TServerEvent {
public:
    explicit TServerEvent(std::string name);

    const std::string& Name() const { return FName; }
    // Throws std::invalid_argument("Invalid Event Name") for a blank name.
    void SetName(const std::string& name);

    std::string EventName;
    std::set<TRoute> Routes{TRoute::crAll};
    bool NeedAuthorization = true;
    TJsonMode JsonMode = TJsonMode::jmDataMode;
    bool OnlyPreDefinedParams = false;
    std::vector<TEventParamDef> Params;
    std::vector<std::string> Description;
    TReplyEvent OnReplyEvent;

    bool AdmitsMethod(TMethodCode m) const;
    // "GET, POST, ..." in that order, as admitted by Routes.
    std::string AdmittedMethods() const;

    // Adds the declared parameters missing from the list; sets its JSON mode.
    void CompleteParams(TEventParams& params) const;

private:
    std::string FName;
};

class TServerEvents {
public:
    explicit TServerEvents(std::string componentName) : FComponentName(std::move(componentName)) {}

    const std::string& Name() const { return FComponentName; }
    std::string ContextName;
    std::string AccessTag;
    bool IgnoreInvalidParams = false;

    TServerEvent& Add(std::string name);
    TServerEvent* Find(std::string_view name);
    const std::vector<TServerEvent>& Events() const { return FEvents; }

private:
    std::string FComponentName;
    std::vector<TServerEvent> FEvents;
};

}  // namespace mesaflux::server
