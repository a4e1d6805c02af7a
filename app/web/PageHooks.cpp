// What the page's script (and the browser test) may ask the running game between two frames: where an
// interface object is, a subject of the script language, and script commands run at once.
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include "app/ScriptRunner.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

using tiptoe::GameObject;
using tiptoe::UiSystem;
using tiptoe::Vec2;
using tiptoe::World;

/// Where an interface object is on the screen, in page points from the canvas's top left, as JSON
/// {"x":..,"y":..,"w":..,"h":..}; "" when there is no such object or it is not shown.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tiptoe_screen_rect(const char* path) {
    static std::string answer;
    answer.clear();
    World* world = World::InPlay();
    UiSystem* ui = world ? world->Get<UiSystem>() : nullptr;
    GameObject* object = ui && path ? world->Find(path) : nullptr;
    Vec2 topLeft, bottomRight;
    if (!object || !object->ActiveInHierarchy() || !ui->ScreenRect(*object, topLeft, bottomRight)) return "";
    char text[160];
    std::snprintf(text, sizeof text, "{\"x\":%.2f,\"y\":%.2f,\"w\":%.2f,\"h\":%.2f}", topLeft.x, topLeft.y,
                  bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
    answer = text;
    return answer.c_str();
}

namespace {
std::string ErrorJson(const std::string& message) { return nlohmann::json{{"error", message}}.dump(); }
}  // namespace

/// Reads a subject of the script language now ("field Player Transform.position", "active Canvas/Pause"):
/// {"value": ...}, or {"error": "..."} naming what is wrong.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tiptoe_read(const char* subject) {
    static std::string answer;
    World* world = World::InPlay();
    if (!world || !subject) {
        answer = ErrorJson("no game is running");
        return answer.c_str();
    }
    tiptoe::ScriptRunner runner(*world);
    std::vector<std::string> words = tiptoe::ScriptRunner::Split(subject);
    size_t used = 0;
    std::optional<nlohmann::json> value = runner.Read(words, used);
    if (!value) {
        answer = ErrorJson(runner.Error());
    } else if (used != words.size()) {
        answer = ErrorJson(std::string("words left over in '") + subject + "'");
    } else {
        answer = nlohmann::json{{"value", *value}}.dump();
    }
    return answer.c_str();
}

/// Runs script commands (set, activate, call, print, load-scene, ...) now, one a line, each on its own:
/// a command that would wait for frames (load-scene waits for the next one) has done its part and is not
/// waited for. {"ok": true}, or {"error": "..."} for the first line that failed.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tiptoe_run(const char* commands) {
    static std::string answer;
    World* world = World::InPlay();
    if (!world || !commands) {
        answer = ErrorJson("no game is running");
        return answer.c_str();
    }
    std::istringstream lines(commands);
    std::string line;
    while (std::getline(lines, line)) {
        tiptoe::ScriptRunner runner(*world);
        runner.LoadText("page", line);
        runner.BeforeFrame();
        if (runner.FailedScript()) {
            answer = ErrorJson(runner.Error());
            return answer.c_str();
        }
    }
    answer = R"({"ok":true})";
    return answer.c_str();
}
