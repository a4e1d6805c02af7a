#pragma once
// The icon table for item kinds, kept in its own content file (prefabs/inventory.json) and referenced
// by the player. The first entry's icon stands in for a kind without an entry; for a kind listed twice
// the later entry wins.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"
#include "game/core/ItemCategory.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

struct InventoryItem {
    ItemCategory itemType = ItemCategory::Pin;
    Sprite itemIcon;
};

class Inventory : public Component {
public:
    std::vector<InventoryItem> inventoryItems;

    static void Register(TypeBuilder<Inventory>& type);
};

// Scene files write an entry as {"itemType": "Kettle", "itemIcon": "textures/items/kettle.png"}.
template <>
struct FieldCodec<InventoryItem> {
    static const char* Name() { return "InventoryItem"; }
    static void Read(InventoryItem& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const InventoryItem& v);
};

}  // namespace tiptoe
