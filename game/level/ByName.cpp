/*
 * Sets a field by its registered name on an object's components, letting the field's own read
 * function decode the JSON value. Each match gets its own PlainValueReader, whose prefix names the
 * object, component type and field, so a warning points at the exact place. Values that refer to
 * objects or prefabs cannot be resolved here: the reader logs them and returns null.
 */
#include "game/level/ByName.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

namespace {

/// A field reader for values that name no objects or prefabs.
class PlainValueReader : public FieldReader {
public:
    explicit PlainValueReader(std::string where) : where_(std::move(where)) {}
    GameObject* ResolveObject(std::string_view path) override {
        Error("object paths are not available here ('" + std::string(path) + "')");
        return nullptr;
    }
    std::shared_ptr<const PrefabAsset> LoadPrefab(std::string_view path) override {
        Error("prefabs are not available here ('" + std::string(path) + "')");
        return nullptr;
    }
    void Error(const std::string& message) override { Log::Warning(where_ + ": " + message); }
    TypeRegistry& Types() override { return TypeRegistry::Global(); }

private:
    std::string where_;
};

}  // namespace

int ByName::SetField(GameObject* object, std::string_view field, const nlohmann::json& value) {
    if (!object) return 0;
    int count = 0;
    for (auto& c : object->Components()) {
        const FieldInfo* info = c->Type().FindField(field);
        if (!info) continue;
        PlainValueReader reader(ObjectPath(object) + ":" + c->Type().name + "." + std::string(field));
        info->read(*c, value, reader);
        // Counts every matching field that was read, even if the reader logged an error; 0 means a
        // null object or no match.
        ++count;
    }
    return count;
}

}  // namespace tiptoe
