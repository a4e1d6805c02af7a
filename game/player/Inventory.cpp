#include "game/player/Inventory.h"

#include <nlohmann/json.hpp>

#include "engine/core/TypeRegistry.h"
#include "engine/core/RecordReader.h"

namespace tiptoe {

void Inventory::Register(TypeBuilder<Inventory>& type) {
    type.Field("inventoryItems", &Inventory::inventoryItems);
}

void FieldCodec<InventoryItem>::Read(InventoryItem& v, const nlohmann::json& j, FieldReader& r) {
    RecordReader(j, r, "InventoryItem").Member("itemType", v.itemType).Member("itemIcon", v.itemIcon).Finish();
}

nlohmann::json FieldCodec<InventoryItem>::Write(const InventoryItem& v) {
    return {{"itemType", FieldCodec<ItemCategory>::Write(v.itemType)},
            {"itemIcon", FieldCodec<Sprite>::Write(v.itemIcon)}};
}

}  // namespace tiptoe
