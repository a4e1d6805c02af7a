/*
 * Registers the icon list as a field and converts its entries to and from JSON; Members pairs each
 * key with the field it stands for, so a new field needs a line there.
 */
#include "game/player/Inventory.h"

#include <nlohmann/json.hpp>

#include "engine/core/TypeRegistry.h"
#include "engine/core/RecordReader.h"

namespace tiptoe {

void Inventory::Register(TypeBuilder<Inventory>& type) {
    type.Field("inventoryItems", &Inventory::inventoryItems);
}

template <RecordOf<InventoryItem> R, class Visit>
void Members(R& v, Visit&& visit) {
    visit("itemType", v.itemType);
    visit("itemIcon", v.itemIcon);
}

void FieldCodec<InventoryItem>::Read(InventoryItem& v, const nlohmann::json& j, FieldReader& r) {
    ReadRecord(v, j, r, "InventoryItem");
}
nlohmann::json FieldCodec<InventoryItem>::Write(const InventoryItem& v) {
    return WriteRecord(v);
}

}  // namespace tiptoe
