#pragma once
// The type registry: every component type registers its name, its editable fields (read from scene
// files) and its public operations (callable by name with no argument or one Arg). Scene loading,
// event hooks, calls by name, delayed calls and the script driver all go through it.
//
//   void Door::Register(TypeBuilder<Door>& type) {
//       type.Field("openAngle", &Door::openAngle);
//       type.Field("onOpened", &Door::onOpened);     // an EventHook
//       type.Operation("Open", &Door::Open);
//   }
//   registry.Register<Door>("Door");
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Arg.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"

namespace tiptoe {

class GameObject;
class World;

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    /// For ArgKind::Component: the component type the operation takes (nullptr: any component).
    const TypeInfo* argType = nullptr;
    /// self is the Component (or the GameObject for the GameObject pseudo-type).
    std::function<void(void* self, const Arg&)> call;
};

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<void(Component&, const nlohmann::json&, FieldReader&)> read;
    std::function<nlohmann::json(const Component&)> write;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    /// Which per-frame and per-step hooks the type overrides (Callback:: bits).
    uint32_t callbacks = 0;
    /// Calls the hook on the run of components of exactly this type that starts at list[i] (not null) and
    /// returns the index after the run. Objects made together sit together on the world's lists, and a
    /// run calls their hook directly rather than through the virtual table once per component.
    /// Null for abstract types, which have no components of their own.
    using HookRun = size_t (*)(const std::vector<Component*>& list, size_t i);
    HookRun updateRun = nullptr;
    HookRun fixedUpdateRun = nullptr;
    HookRun lateUpdateRun = nullptr;
    /// True for the GameObject pseudo-type: its operations act on the object itself.
    bool isObject = false;
    /// True once registered by name; false while only known from code (AddComponent before registration).
    bool named = false;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* FindField(std::string_view field) const;
    const OperationInfo* FindOperation(std::string_view operation) const;
    /// True when this type is `other` or derives from it.
    bool IsA(const TypeInfo& other) const;
};

template <class T>
constexpr uint32_t CallbacksOf() {
    uint32_t bits = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) bits |= Callback::Update;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) bits |= Callback::FixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) bits |= Callback::LateUpdate;
    return bits;
}

namespace detail {
/// The run behind TypeInfo's HookRun: T is the exact type of every component in the run, so the
/// qualified call reaches the same override the virtual call would. The list is read afresh at each
/// index, as the hooks may enable (append) or disable (clear) components while it runs.
template <class T, void (*Call)(T&)>
size_t RunHook(const std::vector<Component*>& list, size_t i) {
    const TypeInfo* type = &list[i]->Type();
    do {
        Call(*static_cast<T*>(list[i]));
        ++i;
    } while (i < list.size() && list[i] && &list[i]->Type() == type);
    return i;
}
template <class T>
void CallUpdate(T& c) {
    c.T::Update();
}
template <class T>
void CallFixedUpdate(T& c) {
    c.T::FixedUpdate();
}
template <class T>
void CallLateUpdate(T& c) {
    c.T::LateUpdate();
}

template <class P>
struct OpArg;
template <>
struct OpArg<void> {
    static constexpr ArgKind kind = ArgKind::None;
};
template <>
struct OpArg<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool From(const Arg& a) { return a.AsBool(); }
};
template <>
struct OpArg<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static int From(const Arg& a) { return a.AsInt(); }
};
template <>
struct OpArg<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static float From(const Arg& a) { return a.AsFloat(); }
};
template <>
struct OpArg<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static const std::string& From(const Arg& a) { return a.AsString(); }
};
template <>
struct OpArg<std::string_view> {
    static constexpr ArgKind kind = ArgKind::String;
    static std::string_view From(const Arg& a) { return a.AsString(); }
};
template <>
struct OpArg<GameObject*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static GameObject* From(const Arg& a) { return a.AsObject(); }
};
template <class C>
    requires std::is_base_of_v<Component, C>
struct OpArg<C*> {
    static constexpr ArgKind kind = ArgKind::Component;
    static C* From(const Arg& a) { return dynamic_cast<C*>(a.AsComponent()); }
};
}  // namespace detail

class TypeRegistry;

namespace detail {
template <class V>
struct HoldsRawPointers : std::false_type {};
template <class P>
struct HoldsRawPointers<P*> : std::true_type {};
template <class E>
struct HoldsRawPointers<std::vector<E>> : HoldsRawPointers<E> {};
template <class E, size_t N>
struct HoldsRawPointers<std::array<E, N>> : HoldsRawPointers<E> {};
}  // namespace detail

/// Declares the fields and operations of component type T.
template <class T>
class TypeBuilder {
public:
    TypeBuilder(TypeInfo& info, TypeRegistry& registry) : info_(info), registry_(registry) {}

    /// An editable field read from scene files (and readable by the script driver).
    template <class V>
    TypeBuilder& Field(std::string name, V T::*member) {
        static_assert(!detail::HoldsRawPointers<V>::value,
                      "a field that points at an object or a component is a Ref<T>: its target can be destroyed");
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldCodec<V>::Name();
        f.read = [member](Component& c, const nlohmann::json& j, FieldReader& r) {
            FieldCodec<V>::Read(static_cast<T&>(c).*member, j, r);
        };
        f.write = [member](const Component& c) { return FieldCodec<V>::Write(static_cast<const T&>(c).*member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    /// Marks the field declared last as naming a file of `area` (its value a path, or an object with one
    /// among other forms): a path that leads outside that folder is a load error naming the field.
    TypeBuilder& NamesFile(FileArea area = FileArea::Content) {
        FieldInfo& f = info_.fields.back();
        f.read = [read = std::move(f.read), area](Component& c, const nlohmann::json& j, FieldReader& r) {
            if (j.is_string() && !r.CheckFilePath(j.get_ref<const std::string&>(), area)) return;
            read(c, j, r);
        };
        return *this;
    }

    /// After the field declared last is read (a scene file, a script's `set`), calls fn on the component:
    /// for components that act on an edit at once, such as colliders rebuilding their shape.
    template <class B>
    TypeBuilder& ThenCall(void (B::*fn)()) {
        FieldInfo& f = info_.fields.back();
        f.read = [read = std::move(f.read), fn](Component& c, const nlohmann::json& j, FieldReader& r) {
            read(c, j, r);
            (static_cast<T&>(c).*fn)();
        };
        return *this;
    }

    /// A public operation with no argument or one argument of a kind Arg carries.
    template <class R, class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& Operation(std::string name, R (B::*fn)()) {
        return Add(std::move(name), ArgKind::None, nullptr,
                   [fn](void* self, const Arg&) { (static_cast<T*>(static_cast<Component*>(self))->*fn)(); });
    }
    template <class R, class B, class P>
        requires std::is_base_of_v<B, T>
    TypeBuilder& Operation(std::string name, R (B::*fn)(P)) {
        using Plain = std::remove_cvref_t<P>;
        using Conv = detail::OpArg<Plain>;
        return Add(std::move(name), Conv::kind, ArgTypeOf<Plain>(), [fn](void* self, const Arg& a) {
            (static_cast<T*>(static_cast<Component*>(self))->*fn)(Conv::From(a));
        });
    }

    /// Inherits the fields and operations of an already registered base type.
    template <class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& Base();

private:
    TypeBuilder& Add(std::string name, ArgKind kind, const TypeInfo* argType,
                     std::function<void(void*, const Arg&)> call) {
        info_.operations.push_back(OperationInfo{std::move(name), kind, argType, std::move(call)});
        return *this;
    }
    template <class P>
    const TypeInfo* ArgTypeOf();

    TypeInfo& info_;
    TypeRegistry& registry_;
};

class TypeRegistry {
public:
    /// The registry of this process: type information is static data shared by every world.
    static TypeRegistry& Global();

    TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    /// Registers T under name, filling fields and operations through T::Register(TypeBuilder<T>&) when
    /// T has one. Registering the same type again returns the existing entry.
    template <class T>
    const TypeInfo& Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        if (auto it = byType_.find(typeid(T)); it != byType_.end()) {
            // Known from code already (AddComponent ran first): give it its name for scene files.
            if (!it->second->named) Rename(*it->second, name);
            return *it->second;
        }
        TypeInfo& info = Emplace(name, typeid(T));
        info.named = true;
        info.callbacks = CallbacksOf<T>();
        if constexpr (!std::is_abstract_v<T>) {
            info.updateRun = &detail::RunHook<T, &detail::CallUpdate<T>>;
            info.fixedUpdateRun = &detail::RunHook<T, &detail::CallFixedUpdate<T>>;
            info.lateUpdateRun = &detail::RunHook<T, &detail::CallLateUpdate<T>>;
        }
        if constexpr (std::is_default_constructible_v<T>) {
            info.create = [] { return std::unique_ptr<Component>(new T()); };
        }
        if constexpr (requires(TypeBuilder<T>& b) { T::Register(b); }) {
            TypeBuilder<T> builder(info, *this);
            T::Register(builder);
        }
        return info;
    }

    /// The entry for T, registering it under its C++ name when nobody did (components made in code).
    template <class T>
    const TypeInfo& Get() {
        if (auto it = byType_.find(typeid(T)); it != byType_.end()) return *it->second;
        TypeInfo& info = const_cast<TypeInfo&>(Register<T>(typeid(T).name()));
        info.named = false;
        return info;
    }
    template <class T>
    const TypeInfo* FindFor() const {
        auto it = byType_.find(typeid(T));
        return it == byType_.end() ? nullptr : it->second;
    }

    const TypeInfo* Find(std::string_view name) const;
    /// The GameObject pseudo-type (operations such as SetActive that act on the object).
    const TypeInfo& ObjectType() const { return *objectType_; }
    /// Names of every registered type, for messages that suggest the nearest one.
    std::vector<std::string> Names() const;

private:
    TypeInfo& Emplace(const std::string& name, std::type_index type);
    void Rename(TypeInfo& info, const std::string& name);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    TypeInfo* objectType_ = nullptr;
};

template <class T>
template <class B>
    requires std::is_base_of_v<B, T>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    const TypeInfo& base = registry_.template Get<B>();
    info_.base = &base;
    return *this;
}

template <class T>
template <class P>
const TypeInfo* TypeBuilder<T>::ArgTypeOf() {
    if constexpr (std::is_pointer_v<P> && std::is_base_of_v<Component, std::remove_pointer_t<P>> &&
                  !std::is_same_v<P, Component*>) {
        return &registry_.template Get<std::remove_pointer_t<P>>();
    } else {
        return nullptr;
    }
}

/// The closest of `candidates` to `name`, for "did you mean" hints; empty when nothing is close.
std::string NearestName(std::string_view name, const std::vector<std::string>& candidates);

}  // namespace tiptoe

namespace tiptoe::detail {
template <class C>
C* ReadComponentRef(const nlohmann::json& j, FieldReader& r) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) {
        ExpectType(j, false, "an object path", r);
        return nullptr;
    }
    const TypeInfo& type = r.Types().template Get<C>();
    return static_cast<C*>(r.ResolveComponent(j.get<std::string>(), type));
}
}  // namespace tiptoe::detail
