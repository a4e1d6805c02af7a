/*
 * Binds hook calls from scene JSON, runs them, and writes them back as JSON. Reading resolves each
 * entry's target, type and operation once, so running a call needs no name lookup and only has to
 * check that the target still exists. Invoke works on a copy of the bound calls and then emits to
 * the run-time listeners, while a per-thread stack of running hooks stops a hook from re-entering
 * itself. An entry that fails to load is reported and left out, and the rest of the list still
 * loads.
 */
#include "engine/core/EventHook.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

// The component is looked up by type on every call, not stored, so a component removed since
// loading gives false just as a destroyed target does.
bool InvokeCall(const HookCall& call) {
    GameObject* target = call.target.Get();
    if (!target) return false;
    // A copy, because the live pointer filled in below must not be written back into the hook's
    // own call. An argument object destroyed since loading reaches the operation as a null
    // pointer.
    Arg arg = call.arg;
    if (call.operation->arg == ArgKind::Object) arg = Arg(call.objectArg.Get());
    if (call.operation->arg == ArgKind::Component) arg = Arg(call.componentArg.Get());
    if (call.type->isObject) {
        call.operation->call(target, arg);
        return true;
    }
    Component* c = target->GetComponent(*call.type);
    if (!c) return false;
    call.operation->call(c, arg);
    return true;
}

namespace {
// Hooks being invoked now, innermost last, with the call each is making: a hook whose calls lead
// back to it would recurse until the stack runs out.
struct Running {
    const EventHook* hook;
    // Null before the first bound call and while the run-time listeners are being called.
    const HookCall* call;
};
thread_local std::vector<Running> running;
}  // namespace

// Different hooks may nest freely; only a hook already on this thread's stack is refused. If A
// calls an operation that invokes B, and B leads back to A, the stack is [A, B]: A is found at
// slot 0, and its recorded call names the operation that began the loop.
void EventHook::Invoke() const {
    auto again =
        std::find_if(running.begin(), running.end(), [this](const Running& r) { return r.hook == this; });
    if (again != running.end()) {
        const HookCall* call = again->call;
        std::string what = call ? call->type->name + "." + call->operation->name + " on '" +
                                      ObjectPath(call->target.Get()) + "'"
                                : std::string("a run-time listener");
        Log::Error("event hook: " + what + " leads back to the hook that called it; the repeat is skipped");
        return;
    }
    running.push_back({this, nullptr});
    // An index, not a reference: a nested Invoke pushes onto the same vector and may move its
    // elements.
    size_t slot = running.size() - 1;
    // Pops on every way out, exceptions included. Nested hooks have removed their own entries by
    // then, so the last entry is this one.
    struct Leave {
        ~Leave() { running.pop_back(); }
    } leave;
    // Copies: a call may clear or re-bind this very hook (a button that rebinds itself).
    auto calls = calls_;
    for (const HookCall& call : calls) {
        running[slot].call = &call;
        if (!InvokeCall(call)) {
            Log::Warning("event hook: the target of " + call.type->name + "." + call.operation->name +
                         " is gone; call skipped");
        }
    }
    // Cleared so that a loop started by a listener is not blamed on the last bound call.
    running[slot].call = nullptr;
    listeners_.Emit();
}

namespace {

// Fills the call's argument from JSON, with j null when the entry has no "arg" key. Returns false
// only once an error has been reported, so the caller just drops the call. Types are matched
// strictly: 0 is refused for a bool, though a whole number such as 2 is accepted for a float.
bool ReadArg(HookCall& call, const nlohmann::json* j, FieldReader& r) {
    ArgKind kind = call.operation->arg;
    if (kind == ArgKind::None) {
        if (j && !j->is_null()) {
            r.Error("operation '" + call.operation->name + "' takes no argument");
            return false;
        }
        return true;
    }
    if (!j) {
        r.Error("operation '" + call.operation->name + "' needs an argument (" + ArgKindName(kind) + ")");
        return false;
    }
    auto wrong = [&] {
        r.Error("operation '" + call.operation->name + "' takes " + ArgKindName(kind) + ", given " +
                detail::Shown(*j));
        return false;
    };
    switch (kind) {
        case ArgKind::Bool:
            if (!j->is_boolean()) return wrong();
            call.arg = Arg(j->get<bool>());
            return true;
        case ArgKind::Int:
            if (!j->is_number_integer()) return wrong();
            call.arg = Arg(j->get<int>());
            return true;
        case ArgKind::Float:
            if (!j->is_number()) return wrong();
            call.arg = Arg(j->get<float>());
            return true;
        case ArgKind::String:
            if (!j->is_string()) return wrong();
            call.arg = Arg(j->get<std::string>());
            return true;
        case ArgKind::Object:
            // An explicit null is a valid "no object" and leaves the Ref empty; leaving the key
            // out was already refused above.
            if (j->is_null()) return true;
            if (!j->is_string()) return wrong();
            call.objectArg.Reset(r.ResolveObject(j->get<std::string>()));
            return static_cast<bool>(call.objectArg);
        case ArgKind::Component: {
            if (j->is_null()) return true;
            if (!j->is_string()) return wrong();
            const TypeInfo* type = call.operation->argType;
            if (!type) {
                r.Error("operation '" + call.operation->name + "' takes a component of no registered type");
                return false;
            }
            call.componentArg.Reset(r.ResolveComponent(j->get<std::string>(), *type));
            return static_cast<bool>(call.componentArg);
        }
        case ArgKind::None:
            break;
    }
    return true;
}

}  // namespace

void FieldCodec<EventHook>::Read(EventHook& hook, const nlohmann::json& j, FieldReader& r) {
    if (!j.is_array()) {
        detail::ExpectType(j, false, "a list of calls", r);
        return;
    }
    // The list is the whole hook: an override of a prefab's hook replaces its calls.
    hook.ClearCalls();
    TypeRegistry& types = r.Types();
    for (size_t i = 0; i < j.size(); ++i) {
        // Each Push needs its Pop on every path, including each continue, or later errors would
        // name the wrong place.
        r.Push(std::to_string(i));
        const nlohmann::json& e = j[i];
        if (!e.is_object() || !e.contains("target") || !e.contains("op") || !e["target"].is_string() ||
            !e["op"].is_string()) {
            r.Error("a call needs \"target\" (an object path) and \"op\" (an operation name)");
            r.Pop();
            continue;
        }
        for (auto& [key, value] : e.items()) {
            // Reported only: the call is still bound from the keys that are known.
            if (key != "target" && key != "component" && key != "op" && key != "arg")
                r.Error("unknown key '" + key + "' in a call (target, component, op, arg)");
        }
        HookCall call;
        r.Push("target");
        GameObject* target = r.ResolveObject(e["target"].get<std::string>());
        r.Pop();
        if (!target) {
            r.Pop();
            continue;
        }
        call.target.Reset(target);
        std::string op = e["op"].get<std::string>();
        if (e.contains("component")) {
            r.Push("component");
            std::string typeName = e["component"].is_string() ? e["component"].get<std::string>() : "";
            const TypeInfo* type = typeName == "GameObject" ? &types.ObjectType() : types.Find(typeName);
            if (!type) {
                std::string hint = NearestName(typeName, types.Names());
                r.Error("unknown component type '" + typeName + "'" + (hint.empty() ? "" : " (did you mean '" + hint + "'?)"));
            } else if (!type->isObject && !target->GetComponent(*type)) {
                r.Error("object '" + ObjectPath(target) + "' has no " + typeName + " component");
                // Nulled so that both failures leave through the same exit after the Pop.
                type = nullptr;
            }
            r.Pop();
            if (!type) {
                r.Pop();
                continue;
            }
            call.type = type;
            call.operation = type->FindOperation(op);
            if (!call.operation) {
                std::vector<std::string> ops;
                // Walks up the base types so the suggestion can also name inherited operations.
                for (const TypeInfo* t = type; t; t = t->base)
                    for (auto& o : t->operations) ops.push_back(o.name);
                std::string hint = NearestName(op, ops);
                r.Push("op");
                r.Error("no operation '" + op + "' on " + typeName + (hint.empty() ? "" : " (did you mean '" + hint + "'?)"));
                r.Pop();
                r.Pop();
                continue;
            }
        } else {
            // No component named: the object itself, or the first of its components that has the operation.
            if (const OperationInfo* o = types.ObjectType().FindOperation(op)) {
                call.type = &types.ObjectType();
                call.operation = o;
            } else {
                for (auto& c : target->Components()) {
                    if (const OperationInfo* found = c->Type().FindOperation(op)) {
                        call.type = &c->Type();
                        call.operation = found;
                        break;
                    }
                }
            }
            if (!call.operation) {
                r.Push("op");
                r.Error("object '" + ObjectPath(target) + "' has no component with an operation '" + op + "'");
                r.Pop();
                r.Pop();
                continue;
            }
        }
        r.Push("arg");
        bool ok = ReadArg(call, e.contains("arg") ? &e["arg"] : nullptr, r);
        r.Pop();
        // Calls added here always have a type and an operation, which InvokeCall and Write use
        // without a check.
        if (ok) hook.AddCall(std::move(call));
        r.Pop();
    }
}

nlohmann::json FieldCodec<EventHook>::Write(const EventHook& hook) {
    nlohmann::json a = nlohmann::json::array();
    for (const HookCall& c : hook.Calls()) {
        nlohmann::json e;
        // A destroyed target is written as null, so the entry keeps its position in the list.
        e["target"] = c.target ? nlohmann::json(ObjectPath(c.target.Get())) : nlohmann::json();
        e["component"] = c.type->name;
        e["op"] = c.operation->name;
        if (c.operation->arg != ArgKind::None) e["arg"] = c.arg.ToString();
        a.push_back(e);
    }
    // A count for whoever reads the output; listeners are code and have no target or operation to
    // write.
    if (hook.ListenerCount() > 0) a.push_back({{"listeners", hook.ListenerCount()}});
    return a;
}

}  // namespace tiptoe
