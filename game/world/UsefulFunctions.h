#pragma once
// Small scene-graph helpers for level scripts.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace tiptoe {

class GameObject;
class World;

class UsefulFunctions {
public:
    UsefulFunctions() = delete;

    /// Objects whose colliders overlap the sphere and whose tag is listed (once per matching entry).
    static std::vector<GameObject*> DrawOverlapSphere(World& world, const Vec3& position, float radius,
                                                      const std::vector<std::string>& targetedTags);
    /// The parent's direct children, in order.
    static std::vector<GameObject*> GetChilds(const GameObject& Parent);
    /// Broadcasts `functionName` from each object's component named `scriptName` (that component's
    /// object and all below it); `parameters` is not forwarded.
    static void CallFunction(const std::vector<GameObject*>& objs, std::string_view scriptName,
                             std::string_view functionName, const std::vector<std::string>& parameters = {});
    /// The first direct child carrying the tag, else the first found deeper (depth first); logs each
    /// direct child's name, and "Child with Tag Not Found" when none carries it.
    static GameObject* FindObjectWithTagAllChildren(const GameObject& parent, std::string_view tag);
    /// Every object below the parent carrying the tag, depth first.
    static std::vector<GameObject*> FindObjectsWithTagAllChildren(const GameObject& parent, std::string_view tag);
};

}  // namespace tiptoe
