/*
 * Builds an in-process test world for the engine's loaders: Probe and Marker give the JSON
 * something to name, and ContentRoot writes the files that name them. The link between the two
 * halves is text: the strings passed to Register, Field and Operation are the ones the JSON uses
 * for types, fields and ops. RegisterTypes therefore belongs before any loading of these files.
 * The first ContentRoot call creates the folder, and later calls return the same path.
 */
#pragma once
// What both fuzz targets share: a test component with a field of every codec kind, and a content
// folder of prefab and scene files (one prefab includes itself) written once per process.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Builtins.h"
#include "engine/core/EventHook.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace tiptoe::fuzz {

enum class Mood { Calm, Wary, Angry };

}  // namespace tiptoe::fuzz

// Must stay outside the fuzz namespace, because a specialization belongs in a namespace enclosing
// its template, and ahead of Probe, whose Register uses a Mood field.
template <>
struct tiptoe::EnumNames<tiptoe::fuzz::Mood> {
    // Same order as the enumerators, so index 1 is Wary in both; a new mood needs its name at the
    // matching position.
    static constexpr std::array names{"Calm", "Wary", "Angry"};
};

namespace tiptoe::fuzz {

/// Carries one field of each kind the loader reads, and operations of each argument kind.
class Probe : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0.0f;
    std::string label;
    Vec3 offset{0.0f};
    Quat turn{1, 0, 0, 0};
    Mood mood = Mood::Calm;
    // partner and other change only through loaded data, while target and buddy can also be
    // reassigned at run time by Remember and Link.
    Ref<GameObject> partner;
    Ref<Probe> other;
    Ref<GameObject> target;
    Ref<Probe> buddy;
    std::vector<int> codes;
    std::vector<Vec3> points;
    // Fixed at three elements, unlike codes and points, which can take any length.
    std::array<float, 3> weights{};
    EventHook onFire;
    PrefabRef spawn;

    static void Register(TypeBuilder<Probe>& t) {
        t.Field("flag", &Probe::flag);
        t.Field("count", &Probe::count);
        t.Field("speed", &Probe::speed);
        t.Field("label", &Probe::label);
        t.Field("offset", &Probe::offset);
        t.Field("turn", &Probe::turn);
        t.Field("mood", &Probe::mood);
        t.Field("partner", &Probe::partner);
        t.Field("other", &Probe::other);
        t.Field("target", &Probe::target);
        t.Field("buddy", &Probe::buddy);
        t.Field("codes", &Probe::codes);
        t.Field("points", &Probe::points);
        t.Field("weights", &Probe::weights);
        t.Field("onFire", &Probe::onFire);
        t.Field("spawn", &Probe::spawn);
        t.Operation("Fire", &Probe::Fire);
        t.Operation("SetFlag", &Probe::SetFlag);
        t.Operation("Add", &Probe::Add);
        t.Operation("Scale", &Probe::Scale);
        t.Operation("Say", &Probe::Say);
        t.Operation("Remember", &Probe::Remember);
        t.Operation("Link", &Probe::Link);
        t.Operation("Spawn", &Probe::Spawn);
        t.Operation("Later", &Probe::Later);
    }

    // Game components use their fields each frame much like this.
    void Update() override { GetTransform().Translate(offset * speed * DeltaTime()); }
    void Fire() { onFire.Invoke(); }
    void SetFlag(bool f) { flag = f; }
    void Add(int n) { count += n; }
    // Speed starts at 0, so scaling has no effect until a file sets it: 0 * 3 is still 0, but 1 *
    // 3 gives 3.
    void Scale(float f) { speed *= f; }
    void Say(std::string text) { label = std::move(text); }
    void Remember(GameObject* o) { target.Reset(o); }
    void Link(Probe* p) { buddy.Reset(p); }
    void Spawn() {
        // The check comes first because an unset prefab has no asset to dereference.
        if (spawn) GetWorld().Instantiate(*spawn.asset, &Object());
    }
    // Fire is named by a string, so the compiler will not catch a rename that misses this call.
    void Later(float seconds) { Invoke("Fire", seconds); }
};

/// A second type, so component references and hooks can name the wrong type.
class Marker : public Component {
public:
    int hits = 0;
    static void Register(TypeBuilder<Marker>& t) {
        t.Field("hits", &Marker::hits);
        t.Operation("Hit", &Marker::Hit);
    }
    void Hit() { ++hits; }
};

inline void RegisterTypes() {
    TypeRegistry& registry = TypeRegistry::Global();
    RegisterCoreTypes(registry);
    registry.Register<Probe>("Probe");
    registry.Register<Marker>("Marker");
}

inline void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before Write
    // returns.
    std::ofstream(file) << text;
}

/// A content folder with prefabs and numbered scenes, removed when the process ends.
inline const std::filesystem::path& ContentRoot() {
    static const std::filesystem::path root = [] {
        auto dir = std::filesystem::temp_directory_path() / ("tiptoe-fuzz-" + std::to_string(::getpid()));
        // A crashed run skips its exit handler, and process ids get reused, so leftovers under
        // this name are cleared first.
        std::filesystem::remove_all(dir);
        // Bulb carries only a Probe and Marker sits on the root, so the hook's component is not on
        // the object that owns the hook.
        Write(dir / "prefabs/lamp.json", R"({"object": {"name": "Lamp", "children": [
            {"name": "Bulb", "components": [{"type": "Probe", "fields": {"partner": "", "target": "Bulb",
                "other": "Bulb", "buddy": "Bulb", "onFire": [{"target": "", "component": "Marker", "op": "Hit"}]}}]}],
            "components": [{"type": "Marker"}]}})");
        Write(dir / "prefabs/self.json", R"({"object": {"name": "Self", "children": [
            {"name": "Again", "prefab": "prefabs/self.json"}]}})");
        // Two self-references make the expansion double at each level, 2, 4, 8 and so on, where
        // self.json grows by one.
        Write(dir / "prefabs/twice.json", R"({"object": {"name": "Twice", "children": [
            {"prefab": "prefabs/twice.json"}, {"prefab": "prefabs/twice.json"}]}})");
        // The override path starts inside the included lamp, hence "Bulb", while target starts
        // from Nested and needs "Inner/Bulb".
        Write(dir / "prefabs/nested.json", R"({"object": {"name": "Nested", "children": [
            {"name": "Inner", "prefab": "prefabs/lamp.json",
             "overrides": [{"path": "Bulb", "component": "Probe", "fields": {"count": 3}}]}],
            "components": [{"type": "Probe", "fields": {"spawn": "prefabs/lamp.json", "target": "Inner/Bulb"}}]}})");
        // The doubled comma is a syntax error, while the next file parses but holds an array where
        // an object belongs.
        Write(dir / "prefabs/broken.json", R"({"object": {"name": "Broken",, }})");
        Write(dir / "prefabs/notobject.json", R"({"object": [1, 2]})");
        // gone.json is listed but not written, which exercises a scene entry with no file behind
        // it.
        Write(dir / "scenes/scenes.json",
              R"({"scenes": ["scenes/small.json", "scenes/other.json", "scenes/gone.json"]})");
        // Timer's hook runs Fire on A after a delay of 0.5, and A's hook then adds 1 to B's count,
        // 0 to 1, and calls SetActive with false on C.
        Write(dir / "scenes/small.json", R"({"name": "small", "objects": [
            {"name": "A", "components": [{"type": "Probe", "fields": {"partner": "B", "other": "B", "target": "B",
                "buddy": "B", "speed": 1, "offset": [1, 0, 0], "spawn": "prefabs/lamp.json",
                "onFire": [{"target": "B", "op": "Add", "arg": 1}, {"target": "C", "op": "SetActive", "arg": false}]}}]},
            {"name": "B", "components": [{"type": "Probe"}, {"type": "Marker"}], "children": [{"name": "Child"}]},
            {"name": "C", "prefab": "prefabs/nested.json"},
            {"name": "Timer", "components": [{"type": "DelayedHook", "fields": {"delay": 0.5,
                "onElapsed": [{"target": "A", "op": "Fire"}]}}]}]})");
        Write(dir / "scenes/other.json",
              R"({"name": "other", "objects": [{"name": "Solo", "prefab": "prefabs/lamp.json"}]})");
        // The path is rebuilt here because root finishes construction after this registration, so
        // it is destroyed before the handler runs.
        std::atexit([] {
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                        ("tiptoe-fuzz-" + std::to_string(::getpid())));
        });
        return dir;
    }();
    return root;
}

/// Quiet unless TIPTOE_FUZZ_VERBOSE is set (when replaying one input).
inline void Quiet() {
    // Only presence counts, so even a value of 0 turns the echo on.
    Log::SetEcho(std::getenv("TIPTOE_FUZZ_VERBOSE") != nullptr);
}

}  // namespace tiptoe::fuzz
