#pragma once
// The kinds of items the husband can carry. Hand-over hooks name a kind by its text ("Kettle").
//
// TIPTOE_ITEM_KINDS is the one table of kinds: the enumeration and its names below, the item and
// inventory generator (tools/gen_items.py reads this block) and the icon maker (tools/gen_icons) all
// take their names from it. A kind's number is its place here, so new kinds go at the end. To add one:
// a line here, then re-run tools/gen_items.py and tools/gen_icons (docs/LEVELS.md).
#include <array>
#include <string>

#include "engine/core/FieldCodec.h"

// clang-format off
#define TIPTOE_ITEM_KINDS(X) \
    X(Pin)                   \
    X(Bomb)                  \
    X(Atm)                   \
    X(BananaPeel)            \
    X(Salt)                  \
    X(Tablets)               \
    X(OilCan)                \
    X(Cloth)                 \
    X(Milk)                  \
    X(Kettle)                \
    X(CoffeePowder)          \
    X(Sugar)                 \
    X(Coffee)                \
    X(Cup)                   \
    X(PaintSpray)            \
    X(Rat)                   \
    X(PunchingBag)           \
    X(Lipstick)              \
    X(RatTrap)               \
    X(Disk)                  \
    X(Punch)                 \
    X(GiftPack)              \
    X(Hammer)                \
    X(Glue)                  \
    X(Key)                   \
    X(Cat)
// clang-format on

namespace tiptoe {

#define TIPTOE_ITEM_KIND_VALUE(name) name,
enum class ItemCategory { TIPTOE_ITEM_KINDS(TIPTOE_ITEM_KIND_VALUE) };
#undef TIPTOE_ITEM_KIND_VALUE

#define TIPTOE_ITEM_KIND_NAME(name) #name,
template <>
struct EnumNames<ItemCategory> {
    static constexpr std::array names{TIPTOE_ITEM_KINDS(TIPTOE_ITEM_KIND_NAME)};
};
#undef TIPTOE_ITEM_KIND_NAME

/// The kind's name ("Kettle"); "ItemCategory(n)" for a value outside the enumeration.
inline std::string ItemCategoryName(ItemCategory kind) {
    auto i = static_cast<size_t>(kind);
    if (i < EnumNames<ItemCategory>::names.size()) return EnumNames<ItemCategory>::names[i];
    return "ItemCategory(" + std::to_string(static_cast<int>(kind)) + ")";
}

}  // namespace tiptoe
