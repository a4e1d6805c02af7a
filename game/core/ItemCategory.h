#pragma once
// The kinds of items the husband can carry. Hand-over hooks name a kind by its text ("Kettle").
#include <array>
#include <string>

#include "engine/core/FieldCodec.h"

namespace tiptoe {

enum class ItemCategory {
    Pin,
    Bomb,
    Atm,
    BananaPeel,
    Salt,
    Tablets,
    OilCan,
    Cloth,
    Milk,
    Kettle,
    CoffeePowder,
    Sugar,
    Coffee,
    Cup,
    PaintSpray,
    Rat,
    PunchingBag,
    Lipstick,
    RatTrap,
    Disk,
    Punch,
    GiftPack,
    Hammer,
    Glue,
    Key,
    Cat,
};

template <>
struct EnumNames<ItemCategory> {
    static constexpr std::array names{"Pin",        "Bomb",  "Atm",     "BananaPeel", "Salt",        "Tablets",
                                      "OilCan",     "Cloth", "Milk",    "Kettle",     "CoffeePowder", "Sugar",
                                      "Coffee",     "Cup",   "PaintSpray", "Rat",     "PunchingBag", "Lipstick",
                                      "RatTrap",    "Disk",  "Punch",   "GiftPack",   "Hammer",      "Glue",
                                      "Key",        "Cat"};
};

/// The kind's name ("Kettle"); "ItemCategory(n)" for a value outside the enumeration.
inline std::string ItemCategoryName(ItemCategory kind) {
    auto i = static_cast<size_t>(kind);
    if (i < EnumNames<ItemCategory>::names.size()) return EnumNames<ItemCategory>::names[i];
    return "ItemCategory(" + std::to_string(static_cast<int>(kind)) + ")";
}

}  // namespace tiptoe
