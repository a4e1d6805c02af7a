#pragma once

namespace tiptoe {

/// The parts of the house that have an area trigger zone; the fail cut scene is chosen by it.
enum class Areas {
    None = 0,
    BedroomUp1 = 1,
    BedroomUp2 = 2,
    BedroomDown = 3,
    CouchRoomDown = 4,
    HallDown = 5,
    Kitchen = 6,
    GalleryUp = 7,
    GalleryDown = 8,
    Outside = 9,
};

}  // namespace tiptoe
