#pragma once
// Marks a house area's trigger volume: the player walking in makes it the area he was last seen in.
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "game/core/Areas.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

template <>
struct EnumNames<Areas> {
    static constexpr std::array names{"None",     "BedroomUp1", "BedroomUp2", "BedroomDown", "CouchRoomDown",
                                      "HallDown", "Kitchen",    "GalleryUp",  "GalleryDown", "Outside"};
};

/// The display name of an area ("Kitchen"); "Areas(n)" for a value outside the enumeration.
std::string AreaText(Areas area);

class AreaName : public Component {
public:
    Areas area = Areas::None;

    /// The area this volume marks.
    Areas GetArea() const { return area; }
    /// A collider tagged "Player" entering the volume sets PlayerPrefsHandler::CurrentPlayerArea.
    void OnTriggerEnter(Collider& other) override;

    static void Register(TypeBuilder<AreaName>& type);
};

}  // namespace tiptoe
