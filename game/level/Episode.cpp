#include "game/level/Episode.h"

#include "engine/core/RecordReader.h"

namespace tiptoe {

void FieldCodec<Episode>::Read(Episode& v, const nlohmann::json& j, FieldReader& r) {
    RecordReader(j, r, "Episode").Member("levels", v.levels).Finish();
}

nlohmann::json FieldCodec<Episode>::Write(const Episode& v) {
    return {{"levels", FieldCodec<std::vector<PrefabRef>>::Write(v.levels)}};
}

}  // namespace tiptoe
