/*
 * Helpers that collect objects around a point or below a parent, and that broadcast a call to a
 * list of objects. The searches return plain pointers to objects owned elsewhere, so results
 * should be used at once and not kept past the objects' lives. A search that finds nothing gives
 * an empty list, or null from the single-object version.
 */
#include "game/world/UsefulFunctions.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace tiptoe {

std::vector<GameObject*> UsefulFunctions::DrawOverlapSphere(World& world, const Vec3& position, float radius,
                                                            const std::vector<std::string>& targetedTags) {
    std::vector<GameObject*> out;
    PhysicsWorld* physics = world.Get<PhysicsWorld>();
    if (!physics) return out;
    // Adds an entry for each matching collider and tag, so an object with two colliders inside the
    // sphere appears twice. Callers that need each object once must remove the repeats.
    for (Collider* c : physics->OverlapSphere(position, radius)) {
        for (const std::string& tag : targetedTags) {
            if (c->Object().CompareTag(tag)) out.push_back(&c->Object());
        }
    }
    return out;
}

std::vector<GameObject*> UsefulFunctions::GetChilds(const GameObject& Parent) {
    std::vector<GameObject*> out;
    for (auto& child : Parent.Children()) out.push_back(child.get());
    return out;
}

void UsefulFunctions::CallFunction(const std::vector<GameObject*>& objs, std::string_view scriptName,
                                   std::string_view functionName, const std::vector<std::string>&) {
    for (GameObject* o : objs) {
        // The named component only decides which objects are called: null entries and objects
        // without it are passed over. The broadcast then starts from the object, not from that
        // component alone.
        Component* c = o ? o->GetComponent(scriptName) : nullptr;
        if (c) c->Object().BroadcastMessage(functionName);
    }
}

// Walks depth first, adding a child before its descendants, and does not test the parent itself.
// With tagged children A and C and a tagged B under A, the result is A, B, C.
std::vector<GameObject*> UsefulFunctions::FindObjectsWithTagAllChildren(const GameObject& parent, std::string_view tag) {
    std::vector<GameObject*> out;
    for (auto& child : parent.Children()) {
        if (child->CompareTag(tag)) out.push_back(child.get());
        if (child->ChildCount() > 0) {
            std::vector<GameObject*> below = FindObjectsWithTagAllChildren(*child, tag);
            out.insert(out.end(), below.begin(), below.end());
        }
    }
    return out;
}

GameObject* UsefulFunctions::FindObjectWithTagAllChildren(const GameObject& parent, std::string_view tag) {
    // Tests all direct children before going deeper, so a tagged second child wins over a tagged
    // grandchild under the first, although the list version would put that grandchild first.
    for (auto& child : parent.Children()) {
        Log::Info(child->Name());
        if (child->CompareTag(tag)) return child.get();
    }
    for (auto& child : parent.Children()) {
        // Gathers the whole subtree's matches and takes the first, so the order below this level
        // is the depth-first one.
        std::vector<GameObject*> below = FindObjectsWithTagAllChildren(*child, tag);
        if (!below.empty()) return below.front();
    }
    Log::Info("Child with Tag Not Found");
    return nullptr;
}

}  // namespace tiptoe
