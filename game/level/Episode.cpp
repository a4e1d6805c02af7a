/*
 * Lists an Episode's one member, "levels", in a single visitor template, and leaves reading and
 * writing to the shared record helpers.
 */
#include "game/level/Episode.h"

#include "engine/core/RecordReader.h"

namespace tiptoe {

template <RecordOf<Episode> R, class Visit>
void Members(R& v, Visit&& visit) {
    visit("levels", v.levels);
}

void FieldCodec<Episode>::Read(Episode& v, const nlohmann::json& j, FieldReader& r) {
    ReadRecord(v, j, r, "Episode");
}
nlohmann::json FieldCodec<Episode>::Write(const Episode& v) {
    return WriteRecord(v);
}

}  // namespace tiptoe
