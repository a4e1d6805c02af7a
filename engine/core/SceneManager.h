#pragma once
// Numbered scenes (0 splash, 1 menu, 2 game play), loaded from content/scenes/scenes.json.
// A load reads and parses the file (and the prefabs it names) off the main thread; the objects are
// built on the main thread at the start of a frame, once activation is allowed. Until then progress
// stops at 0.9. A file with errors is not built: the current scene stays and the load reports failure.
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Signal.h"

namespace tiptoe {

class World;

/// One scene load in progress.
class AsyncSceneLoad {
public:
    /// 0 to 0.9 while reading; stays at 0.9 until activation is allowed; 1 when done. It moves on at
    /// the start of each frame, to what the reader has reached by then, so a load checked in the frame
    /// it started reports 0 however fast the reader is (and whether a headless run waited for it).
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    bool Failed() const { return failed_; }
    /// What went wrong, one line per error; empty on success.
    const std::string& Error() const { return error_; }
    bool AllowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
    int SceneIndex() const { return index_; }

private:
    friend class SceneManager;
    int index_ = -1;
    std::filesystem::path file_;
    float progress_ = 0.0f;
    // Written by the reader thread; published into progress_ by SceneManager::Poll.
    std::atomic<float> readProgress_{0.0f};
    bool allowActivation_ = true;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
    std::future<std::shared_ptr<SceneDocument>> parsed_;
    std::string parseError_;
};

class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();

    /// The content folder; reads its scenes/scenes.json list. False (with the message logged) when the
    /// list is missing or malformed.
    bool SetContentRoot(const std::filesystem::path& root);
    const std::filesystem::path& ContentRoot() const { return library_.ContentRoot(); }
    PrefabLibrary& Prefabs() { return library_; }
    /// The user's data folder, where content may keep caches (a navigation mesh); empty when there is
    /// none this run (nothing is cached then).
    void SetDataRoot(std::filesystem::path root) { dataRoot_ = std::move(root); }
    const std::filesystem::path& DataRoot() const { return dataRoot_; }
    /// Most objects one load may build, prefabs expanded (a level has a few thousand): a file that would
    /// build more is refused, naming the prefab chain, so a prefab that doubles itself cannot exhaust memory.
    static constexpr size_t kDefaultMaxObjectsPerLoad = 200000;
    void SetMaxObjectsPerLoad(size_t limit) { maxObjects_ = limit; }
    size_t MaxObjectsPerLoad() const { return maxObjects_; }
    int SceneCount() const { return static_cast<int>(scenes_.size()); }
    bool HasScene(int index) const { return index >= 0 && index < SceneCount(); }

    /// Loads a numbered scene; it replaces the current one at the start of the next frame.
    void LoadScene(int index);
    /// Starts loading a numbered scene in the background.
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(int index);
    /// Builds a parsed document now and makes it the current scene; false (errors filled) when it
    /// has errors, and then the current scene stays.
    bool LoadNow(const SceneDocument& doc, std::vector<std::string>& errors, int index = -1);
    /// Reads, parses and builds a scene file now (tests, tools).
    bool LoadFileNow(const std::filesystem::path& file, std::vector<std::string>& errors);

    int ActiveSceneIndex() const { return activeIndex_; }
    const std::string& ActiveSceneName() const { return activeName_; }
    /// With waiting on, a load reads its file before LoadSceneAsync returns (progress 0.9 from the next
    /// frame on), so a headless run repeats exactly whatever the reader thread's speed.
    void SetWaitForReader(bool wait) { waitForReader_ = wait; }

    /// Completes loads that are ready; the world calls it at the start of each frame.
    void Poll();
    /// Raised after a scene was built and activated, with its number (-1 for a file loaded by path).
    Signal<int>::Sink SceneLoaded() { return Signal<int>::Sink(sceneLoaded_); }
    /// Raised between scenes, once the old one is gone and before the new one wakes, with its number:
    /// a headless run makes each scene start alike however it was reached (World::RestartFixedClock,
    /// the run's seed again).
    Signal<int>::Sink SceneStarting() { return Signal<int>::Sink(sceneStarting_); }

private:
    std::shared_ptr<AsyncSceneLoad> StartLoad(int index, bool readNow);
    void Fail(AsyncSceneLoad& load, const std::string& error);

    World& world_;
    PrefabLibrary library_;
    std::filesystem::path dataRoot_;
    size_t maxObjects_ = kDefaultMaxObjectsPerLoad;
    std::vector<std::filesystem::path> scenes_;
    std::vector<std::shared_ptr<AsyncSceneLoad>> loads_;
    int activeIndex_ = -1;
    std::string activeName_;
    bool waitForReader_ = false;
    Signal<int> sceneLoaded_;
    Signal<int> sceneStarting_;
};

}  // namespace tiptoe
