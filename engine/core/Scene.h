#pragma once
// Scene and prefab files, and building live objects from them.
//
// A scene file:   {"name": "menu", "objects": [ <object>, ... ]}
// A prefab file:  {"object": <object>}
// An object:
//   {"name": "Door", "tag": "genericAction", "layer": 8, "active": true,
//    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1] (or one number),
//    "prefab": "prefabs/door.json",      // build that prefab here; the keys of this entry then apply on top
//    "overrides": [{"path": "Handle", "active": false, "component": "Light", "fields": {...}}],
//    "components": [{"type": "Door", "enabled": true, "fields": {"openAngle": 90, "onOpened": [...]}}],
//    "children": [ <object>, ... ]}
// Object paths in fields: "Room/Door" from the roots of the file (in a prefab: below the prefab's root
// object, "" being the root itself); "/Room/Door" from the scene's roots; ".", "./Child" and
// "../Sibling" from the object that carries the field.
// Any error (unknown type, field or operation, a path that finds nothing, a wrong value) names the
// file and the place in it, and nothing of the file is built.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/FieldCodec.h"

namespace tiptoe {

class World;
class GameObject;
class PrefabLibrary;

/// A parsed prefab file. Always held by a shared_ptr (the library makes them), so the objects built
/// from it can keep it alive for later copies.
class PrefabAsset : public std::enable_shared_from_this<PrefabAsset> {
public:
    PrefabAsset(std::string path, nlohmann::json object) : path_(std::move(path)), object_(std::move(object)) {}
    /// Path under content/, as written in files ("prefabs/door.json").
    const std::string& Path() const { return path_; }
    const nlohmann::json& Object() const { return object_; }

private:
    std::string path_;
    nlohmann::json object_;
};

/// Where an object was described: kept on built objects so they can be copied as authored.
class ObjectSource {
public:
    std::string file;
    Ref<GameObject> fileRoot;               // the prefab instance it belongs to; null for scene objects
    std::string pointer;                    // JSON pointer of the object's entry in the file
    std::shared_ptr<const nlohmann::json> document;  // keeps `entry` alive
    const nlohmann::json* entry = nullptr;
};

/// A prefab field: "prefabs/item_kettle.json" in a scene file.
struct PrefabRef {
    std::shared_ptr<const PrefabAsset> asset;
    explicit operator bool() const { return static_cast<bool>(asset); }
};

template <>
struct FieldCodec<PrefabRef> {
    static const char* Name() { return "prefab"; }
    static void Read(PrefabRef& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const PrefabRef& v) { return v.asset ? nlohmann::json(v.asset->Path()) : nlohmann::json(); }
};

/// Loads and caches prefab files below the content folder; safe to call from the loader thread.
class PrefabLibrary {
public:
    explicit PrefabLibrary(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}
    /// The prefab at a content path; nullptr with `error` set when it cannot be read.
    std::shared_ptr<const PrefabAsset> Load(const std::string& path, std::string& error);
    const std::filesystem::path& ContentRoot() const { return root_; }
    void SetContentRoot(std::filesystem::path root);

private:
    std::filesystem::path root_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const PrefabAsset>> cache_;
};

/// A scene file read and parsed (off the main thread), ready to be built.
struct SceneDocument {
    std::string file;  // as shown in messages
    std::shared_ptr<const nlohmann::json> json;
};

/// Deepest nesting of brackets a scene, prefab or script value may have: the JSON library recurses
/// once per level when it writes, compares or copies a value.
inline constexpr int kMaxJsonDepth = 256;
/// Offset of the first '[' or '{' of JSON text nested deeper than kMaxJsonDepth; npos when none is.
size_t FindTooDeepNesting(std::string_view text);

/// Why JSON text could not be parsed: the byte the parser stopped at, and the library's message
/// ("[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ...").
struct JsonParseError {
    size_t byte = 0;
    std::string message;
};
/// Parses JSON text without throwing (the web build compiles every catch away, so a throw would stop
/// the page): false, with `out` null and the error filled, when the text is not JSON.
bool ParseJsonText(std::string_view text, nlohmann::json& out, JsonParseError& error);

/// Reads and parses a scene file; on failure returns nullptr with a message naming the file and place.
std::shared_ptr<SceneDocument> ReadSceneFile(const std::filesystem::path& file, std::string& error);
/// Parses scene text (tests, generated scenes).
std::shared_ptr<SceneDocument> ParseScene(std::string file, const std::string& text, std::string& error);
/// Loads every prefab a document names (so the main thread finds them cached).
void PreloadPrefabs(const nlohmann::json& json, PrefabLibrary& library);

/// Builds the document's objects detached from the world. On success returns the roots (not yet in
/// the world); on failure returns nothing and fills errors, one line each.
std::vector<std::unique_ptr<GameObject>> BuildScene(World& world, const SceneDocument& doc, PrefabLibrary& library,
                                                    std::vector<std::string>& errors);
/// Adopts built roots into the world and creates and enables all of them (all Awakes before any OnEnable).
void ActivateScene(World& world, std::vector<std::unique_ptr<GameObject>> roots);

/// Instantiates a prefab under parent (or as a root); nullptr after logging errors.
GameObject* BuildPrefab(World& world, const PrefabAsset& prefab, GameObject* parent);
/// Copies an object described in a file; references inside the copied tree point into the copy.
GameObject* CopyObject(World& world, const GameObject& original, GameObject* parent);

}  // namespace tiptoe
