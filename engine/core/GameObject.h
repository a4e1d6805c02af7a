#pragma once
// A node of the scene tree: name, tag, layer, active flag, a Transform and its components.
// Objects own their children and components; the World owns the root objects.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Arg.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

class World;
class ObjectSource;

class GameObject : public Trackable {
public:
    GameObject(World& world, std::string name);
    ~GameObject();

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    /// Layer 0..31 (physics masks and cameras read it).
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    /// Active itself and every ancestor active, and part of a world's live scene.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Switches the object on or off; components below it are enabled or disabled at once.
    void SetActive(bool active);

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    World& GetWorld() const { return world_; }

    // ---- components ----
    /// Adds a component; when the object is active it is created and enabled inside this call.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c), TypeRegistry::Global().Get<T>());
        return raw;
    }
    /// Adds a component of a registered type (scene loading); nullptr when the type cannot be made.
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        }
        return out;
    }
    /// First component of T on this object or below it, in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& child : children_) {
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_) {
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    /// First component of the given registered type (or a type derived from it).
    Component* GetComponent(const TypeInfo& type) const;
    Component* GetComponent(std::string_view typeName) const;
    std::span<const std::unique_ptr<Component>> Components() const { return components_; }

    // ---- hierarchy ----
    GameObject* Parent() const { return parent_; }
    std::span<const std::unique_ptr<GameObject>> Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    GameObject* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    /// Moves this object under `parent` (nullptr: a root of the world), keeping its world pose if asked.
    void SetParent(GameObject* parent, bool keepWorldPose = true);
    /// Descendant by a path of names ("Panel/OkButton"); nullptr when missing.
    GameObject* Find(std::string_view path) const;
    /// Creates a child object.
    GameObject* CreateChild(std::string name);
    int SiblingIndex() const;
    /// Moves this object to place `index` among its siblings (clamped to the list), which decides the
    /// order interface widgets draw and take touches in: later ones are on top. A root stays where it is.
    void SetSiblingIndex(int index);
    bool IsChildOf(const GameObject* ancestor) const;

    // ---- calls by name ----
    /// Calls the operation on every component of this object that has it; returns how many did. A
    /// message that reaches none logs a warning, once per operation name and object.
    int SendMessage(std::string_view operation, const Arg& arg = {});
    /// SendMessage on this object and all its descendants.
    int BroadcastMessage(std::string_view operation, const Arg& arg = {});

    bool IsDestroyed() const { return destroyed_; }
    uint64_t Id() const { return id_; }

    /// Where this object was described (scene or prefab file), for copies and messages; may be null.
    const std::shared_ptr<const ObjectSource>& Source() const { return source_; }
    void SetSource(std::shared_ptr<const ObjectSource> source) { source_ = std::move(source); }

private:
    friend class World;
    friend class Component;
    friend class SceneBuilder;
    void Attach(std::unique_ptr<Component> component, const TypeInfo& type);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
    }
    std::unique_ptr<GameObject> DetachChild(GameObject* child);
    void AddChild(std::unique_ptr<GameObject> child);
    int Deliver(std::string_view operation, const Arg& arg);
    int DeliverDown(std::string_view operation, const Arg& arg);
    /// Warns, once per operation name on this object, that a message reached nobody.
    void WarnUnheard(const char* how, std::string_view operation);

    // Per-frame code reaches the transform: keep it at the front.
    Transform transform_{*this};
    World& world_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool inWorld_ = false;  // part of the live scene (false while a loaded tree is being built)
    uint64_t id_ = 0;
    std::string name_;
    std::string tag_ = "Untagged";
    std::shared_ptr<const ObjectSource> source_;
};

// ---- inline members of Transform and Component that need GameObject ----

inline void Transform::MarkDirty() {
    ++version_;
    dirty_ = true;
    if (propagates_) Propagate();
}
inline void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkDirty();
}
inline void Transform::SetLocalRotation(const Quat& r) {
    localRotation_ = r;
    rotationUnchecked_ = true;  // normalised, if it drifted, when read
    MarkDirty();
}
inline void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkDirty();
}
inline Transform& Component::GetTransform() const { return object_->GetTransform(); }

}  // namespace tiptoe
