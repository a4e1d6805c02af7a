/*
 * Turns a scene number into the running scene in two stages. StartLoad wraps the reading of the
 * file and its prefabs in a task whose future sits in loads_, and Poll takes finished loads from
 * the front of that queue and hands them to LoadNow, which builds and swaps. Until its future is
 * ready, a load's parseError_ belongs to the reader; only the atomic readProgress_ is shared
 * meanwhile. SetContentRoot has to succeed first, since it fills the list that gives scenes their
 * numbers.
 */
#include "engine/core/SceneManager.h"

#include <fstream>
#include <sstream>

#include "engine/core/ConfinedPath.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/WorkerThreads.h"

namespace tiptoe {

#ifndef TIPTOE_CONTENT_DIR
#define TIPTOE_CONTENT_DIR "content"
#endif

SceneManager::SceneManager(World& world) : world_(world), library_(TIPTOE_CONTENT_DIR) {}

SceneManager::~SceneManager() {
    for (auto& load : loads_) {
        if (load->parsed_.valid()) load->parsed_.wait();
    }
}

// The old list is dropped before the new one is read, so a failure leaves no numbered scenes,
// while the running scene stays as it is.
bool SceneManager::SetContentRoot(const std::filesystem::path& root) {
    library_.SetContentRoot(root);
    scenes_.clear();
    std::filesystem::path list = root / "scenes" / "scenes.json";
    if (std::string kind = NonRegularKind(list); !kind.empty()) {
        Log::Error(list.string() + ": cannot read the list of scenes: it is " + kind + ", not a file");
        return false;
    }
    std::ifstream in(list);
    if (!in) {
        Log::Error(list.string() + ": cannot read the list of scenes");
        return false;
    }
    // Clears entries already accepted: if the third path is bad, the first two go too, so the list
    // is complete or empty.
    auto fail = [&](const std::string& why) {
        Log::Error(list.string() + ": " + why);
        scenes_.clear();
        return false;
    };
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j;
    if (JsonParseError e; !ParseJsonText(text.str(), j, e)) return fail(e.message);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) return fail("expected {\"scenes\": [...]}");
    for (auto& s : j["scenes"]) {
        if (!s.is_string()) return fail("every scene is a path under content/");
        std::string error;
        // Only the empty result matters here, as a refusal; the path kept is root joined with the
        // entry, and its position becomes the scene number.
        if (ResolveInside(root, s.get<std::string>(), FileArea::Content, error).empty()) return fail(error);
        scenes_.push_back(root / s.get<std::string>());
    }
    return true;
}

void SceneManager::LoadScene(int index) {
    // A plain load is read now, so it completes exactly at the next frame.
    StartLoad(index, true);
}

std::shared_ptr<AsyncSceneLoad> SceneManager::LoadSceneAsync(int index) {
    // Headless runs must repeat: what a loading screen reads from Progress() may not depend on how
    // fast a reader thread is, so the file is read before the load is handed out.
    return StartLoad(index, waitForReader_);
}

std::shared_ptr<AsyncSceneLoad> SceneManager::StartLoad(int index, bool readNow) {
    auto load = std::make_shared<AsyncSceneLoad>();
    load->index_ = index;
    if (!HasScene(index)) {
        // A load with a bad number is returned already failed and never enters loads_, so Poll
        // does not see it.
        Fail(*load, "there is no scene number " + std::to_string(index) + " (the game has " +
                        std::to_string(SceneCount()) + ")");
        return load;
    }
    load->file_ = scenes_[index];
    AsyncSceneLoad* raw = load.get();
    PrefabLibrary* library = &library_;
    // The task is held by a shared_ptr because a packaged_task cannot be copied, and the lambda
    // given to the worker keeps it alive after this method returns.
    auto read = std::make_shared<std::packaged_task<std::shared_ptr<SceneDocument>()>>(
        [raw, library]() -> std::shared_ptr<SceneDocument> {
            raw->readProgress_ = 0.1f;
            auto doc = ReadSceneFile(raw->file_, raw->parseError_);
            raw->readProgress_ = 0.5f;
            if (doc) PreloadPrefabs(*doc->json, *library);
            raw->readProgress_ = 0.9f;
            return doc;
        });
    load->parsed_ = read->get_future();
    // The load stays in loads_ until its file is read (and the destructor waits for that), so the
    // reader's pointers stay good. A load that would be waited for is read here instead: the same
    // result without blocking the main thread on a worker (which the browser cannot afford).
    if (readNow) {
        (*read)();
    } else {
        RunOnWorkerThread([read] { (*read)(); });
    }
    loads_.push_back(load);
    return load;
}

void SceneManager::Fail(AsyncSceneLoad& load, const std::string& error) {
    load.failed_ = true;
    load.done_ = true;
    load.error_ = error;
    // Failure also counts as finished, so code waiting on progress or IsDone ends and must then
    // ask Failed.
    load.progress_ = 1.0f;
    Log::Error("scene load failed: " + error);
}

void SceneManager::Poll() {
    for (auto& load : loads_) load->progress_ = load->readProgress_.load();
    while (!loads_.empty()) {
        auto load = loads_.front();
        if (!load->parsed_.valid()) {
            loads_.erase(loads_.begin());
            continue;
        }
        bool ready = waitForReader_ || load->parsed_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        // Returning rather than skipping keeps loads in request order: a load held back from
        // activation also holds those queued behind it.
        if (!ready || !load->allowActivation_) return;
        std::shared_ptr<SceneDocument> doc = load->parsed_.get();
        // Removed before LoadNow, whose listeners and Awakes may append to loads_; the local
        // shared_ptr keeps this load alive.
        loads_.erase(loads_.begin());
        if (!doc) {
            Fail(*load, load->parseError_);
            continue;
        }
        std::vector<std::string> errors;
        if (!LoadNow(*doc, errors, load->index_)) {
            std::string all;
            for (auto& e : errors) all += (all.empty() ? "" : "\n") + e;
            Fail(*load, all);
            continue;
        }
        load->progress_ = 1.0f;
        load->done_ = true;
    }
}

// Pass errors in empty: an entry left from an earlier call would count as a failure of this build.
bool SceneManager::LoadNow(const SceneDocument& doc, std::vector<std::string>& errors, int index) {
    auto roots = BuildScene(world_, doc, library_, errors);
    if (!errors.empty()) {
        for (auto& e : errors) Log::Error(e);
        return false;
    }
    // Unloading waits until the build has succeeded. SceneStarting listeners get the new number as
    // argument, while ActiveSceneIndex still gives the old one.
    world_.UnloadScene();
    sceneStarting_.Emit(index);
    activeIndex_ = index;
    activeName_ = doc.json->contains("name") && (*doc.json)["name"].is_string() ? (*doc.json)["name"].get<std::string>()
                                                                             : doc.file;
    ActivateScene(world_, std::move(roots));
    Log::Info("scene '" + activeName_ + "'" + (index >= 0 ? " (" + std::to_string(index) + ")" : "") + " loaded");
    sceneLoaded_.Emit(index);
    return true;
}

// Bypasses the queue, so a load already pending still replaces this scene at a later Poll.
bool SceneManager::LoadFileNow(const std::filesystem::path& file, std::vector<std::string>& errors) {
    std::string error;
    auto doc = ReadSceneFile(file, error);
    if (!doc) {
        errors.push_back(error);
        Log::Error(error);
        return false;
    }
    PreloadPrefabs(*doc->json, library_);
    return LoadNow(*doc, errors, -1);
}

}  // namespace tiptoe
