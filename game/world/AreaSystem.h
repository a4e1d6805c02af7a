#pragma once
// Plays a level-fail cut scene at the pose kept for the house area the player entered last, or fails
// the level at once when no pose is listed for that area.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"

namespace tiptoe {

class AreaName;
class GameObject;
template <class T>
class TypeBuilder;

/// One area's entry: its trigger volume and the pose at which a fail cut scene is placed there.
struct AllAreas {
    Ref<AreaName> areaName;
    Ref<GameObject> areaTransform;
};

template <>
struct FieldCodec<AllAreas> {
    static const char* Name() { return "AllAreas"; }
    static void Read(AllAreas& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const AllAreas& v);
};

class AreaSystem : public Component {
public:
    std::vector<AllAreas> allAreas;
    /// Interchangeable level-fail cut scenes; one is chosen at random.
    std::vector<Ref<GameObject>> cutscenes;
    /// Hides the level's play area and shows a fail cut scene at the player's last area (or fails
    /// the level through its World's level flow when no entry matches).
    void ShowCutScene();

    static void Register(TypeBuilder<AreaSystem>& type);
};

}  // namespace tiptoe
