/*
 * Builds and changes the object tree: objects own their children and components through
 * unique_ptr, and parent_ is a plain pointer back up. Switching an object on or off, attaching a
 * component and moving an object to a new parent all settle who is active here, then leave the
 * running of components to the World. Calls by name go through Deliver for one object and
 * DeliverDown for a whole subtree, and the count of components that answered decides whether a
 * warning is logged.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace tiptoe {

// A new object has no parent and is not active in the hierarchy, so components attached at this
// point are stored without Awake.
GameObject::GameObject(World& world, std::string name) : world_(world), name_(std::move(name)) {
    id_ = world.NextObjectId();
}

GameObject::~GameObject() {
    // Children first, then components, the reverse of building.
    children_.clear();
    // Left to member order, components_ would go before children_, and name_ and tag_ before both.
    components_.clear();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning("object '" + name_ + "': layer " + std::to_string(layer) + " is outside 0..31; kept " +
                     std::to_string(layer_));
        return;
    }
    if (layer == layer_) return;
    layer_ = layer;
    transform_.NoteChange();  // the physics world follows layers as it follows poses
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    // A root has no parent to ask, so inWorld_ stands in. Under an inactive parent only the flag
    // changes, and no component is started or stopped.
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : inWorld_;
    if (!parentActive) return;
    if (active) {
        world_.ActivateTree(*this);
    } else {
        world_.DeactivateTree(*this);
    }
}

void GameObject::Attach(std::unique_ptr<Component> component, const TypeInfo& type) {
    // The raw pointer stays good after the move and when components_ grows, since the vector holds
    // pointers and not the components themselves.
    Component* c = component.get();
    c->object_ = this;
    c->time_ = &world_.GetTime();
    c->type_ = &type;
    components_.push_back(std::move(component));
    if (activeInHierarchy_) {
        c->awoken_ = true;
        c->Awake();
        // Checked again because Awake may have disabled or destroyed the component, or switched
        // the object off.
        if (c->enabled_ && activeInHierarchy_ && !c->destroyed_) world_.SetComponentRunning(*c, true);
    }
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) return nullptr;
    auto c = type.create();
    Component* raw = c.get();
    Attach(std::move(c), type);
    return raw;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : components_) {
        if (!c->destroyed_ && c->type_->IsA(type)) return c.get();
    }
    return nullptr;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* type = TypeRegistry::Global().Find(typeName);
    return type ? GetComponent(*type) : nullptr;
}

std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [child](auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    // Taken out before the erase, which would otherwise delete the child.
    std::unique_ptr<GameObject> owned = std::move(*it);
    children_.erase(it);
    transform_.SetHasChildren(!children_.empty());
    owned->parent_ = nullptr;
    return owned;
}

// Only links the child in; SetParent refreshes the transform and the active state afterwards.
void GameObject::AddChild(std::unique_ptr<GameObject> child) {
    child->parent_ = this;
    child->inWorld_ = false;
    children_.push_back(std::move(child));
    transform_.SetHasChildren(true);
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPose) {
    // Moving under its own descendant would make the object own itself through a cycle.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    Vec3 position = transform_.Position();
    Quat rotation = transform_.Rotation();
    Vec3 scale = transform_.LossyScale();
    bool wasActive = activeInHierarchy_;
    // Read before the detach clears parent_. AddChild sets inWorld_ to false, so for a child
    // having a parent is what counts.
    bool live = inWorld_ || (parent_ != nullptr);

    std::unique_ptr<GameObject> self = parent_ ? parent_->DetachChild(this) : world_.ReleaseRoot(this);
    if (!self) return;
    if (parent) {
        parent->AddChild(std::move(self));
    } else {
        world_.AdoptRoot(std::move(self));
    }
    if (keepWorldPose) {
        transform_.SetPosition(position);
        transform_.SetRotation(rotation);
        Vec3 parentScale = parent ? parent->GetTransform().LossyScale() : Vec3(1.0f);
        // World scale 6 under a parent of scale 2 gives local scale 3; the floor avoids dividing
        // by a parent scale of zero.
        transform_.SetLocalScale(scale / glm::max(parentScale, Vec3(1e-6f)));
    } else {
        transform_.MarkDirty();
    }
    bool nowActive = activeSelf_ && (parent ? parent->activeInHierarchy_ : live);
    // At most one of these runs; a move between two active parents restarts nothing.
    if (wasActive && !nowActive) world_.DeactivateTree(*this);
    if (!wasActive && nowActive) world_.ActivateTree(*this);
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/Panel//OkButton" finds the same object as
        // "Panel/OkButton".
        if (name.empty()) continue;
        const GameObject* next = nullptr;
        // The first live child with the name wins and there is no going back: if two are called
        // "Panel" and only the second holds "OkButton", the result is nullptr.
        for (auto& child : current->children_) {
            if (!child->destroyed_ && child->name_ == name) {
                next = child.get();
                break;
            }
        }
        current = next;
    }
    // Still at the start means the path named nothing, which counts as not found.
    return const_cast<GameObject*>(current == this ? nullptr : current);
}

GameObject* GameObject::CreateChild(std::string name) { return world_.CreateObject(std::move(name), this); }

int GameObject::SiblingIndex() const {
    if (!parent_) return 0;
    for (size_t i = 0; i < parent_->children_.size(); ++i) {
        if (parent_->children_[i].get() == this) return static_cast<int>(i);
    }
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    const int last = static_cast<int>(siblings.size()) - 1;
    const int from = SiblingIndex();
    const int to = std::clamp(index, 0, last);
    if (from < to) {
        // From 0 to 2, A B C D becomes B C A D: the siblings between shift down by one and keep
        // their order.
        std::rotate(siblings.begin() + from, siblings.begin() + from + 1, siblings.begin() + to + 1);
    } else if (to < from) {
        // From 3 to 1, A B C D becomes A D B C.
        std::rotate(siblings.begin() + to, siblings.begin() + from, siblings.begin() + from + 1);
    }
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* p = parent_; p; p = p->parent_) {
        if (p == ancestor) return true;
    }
    return false;
}

int GameObject::Deliver(std::string_view operation, const Arg& arg) {
    int called = 0;
    // Index loop: an operation may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->destroyed_ && c->CallOperation(operation, arg)) ++called;
    }
    return called;
}

int GameObject::DeliverDown(std::string_view operation, const Arg& arg) {
    int called = Deliver(operation, arg);
    // Parents hear the operation before their children, and this walk does not look at active
    // flags.
    for (size_t i = 0; i < children_.size(); ++i) called += children_[i]->DeliverDown(operation, arg);
    return called;
}

// The key is the object's id and the operation, without `how`, so SendMessage and BroadcastMessage
// share one warning.
void GameObject::WarnUnheard(const char* how, std::string_view operation) {
    // A message nobody hears is usually a renamed operation or a missing component: say so, but once,
    // since messages are often sent every frame.
    if (!world_.FirstUnheard(id_, operation)) return;
    Log::Warning(std::string(how) + " '" + std::string(operation) + "' to '" + ObjectPath(this) +
                 "' reached no component (none has that operation, or none takes that argument)");
}

int GameObject::SendMessage(std::string_view operation, const Arg& arg) {
    int called = Deliver(operation, arg);
    if (called == 0) WarnUnheard("SendMessage", operation);
    return called;
}

int GameObject::BroadcastMessage(std::string_view operation, const Arg& arg) {
    int called = DeliverDown(operation, arg);
    if (called == 0) WarnUnheard("BroadcastMessage", operation);
    return called;
}

}  // namespace tiptoe
