// The level checker: loads the game-play scene (the house, the husband, the areas, the texts catalogue)
// headless, then copies in every level template of the level index the way the game-play manager does,
// one at a time, and reports each fault as "LEVEL (TEMPLATE): OBJECT: Component.field: what is wrong".
//
//   check_levels [--content DIR] [--index PATH] [--data-dir DIR] [--verbose]
//
// --content is the content folder (default: the game's), --index the index's content path (default
// levels/index.json), --data-dir where the navigation mesh cache goes (default: none, baked each run);
// --verbose prints each level's way through, hook by hook, as the task check plays it.
// Exit status: 0 when every real level passes, 1 when any fails, 2 when the scene or index cannot be
// read at all. Levels whose template is still the stand-in (levels/test_room.json) are checked too, but
// their faults are listed as notes and do not fail the run. docs/LEVELS.md says what is checked.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/setup/Engine.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/GameTypes.h"
#include "game/core/ItemCategory.h"
#include "game/core/Layers.h"
#include "game/level/GamePlayManager.h"
#include "game/level/LevelBasedParams.h"
#include "game/level/LevelIndex.h"
#include "game/level/MissionObjectives.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PickableItem.h"
#include "game/world/AreaName.h"
#include "game/world/AreaSystem.h"
#include "game/world/GenericAction.h"
#include "game/world/GenericActionListener.h"
#include "game/world/GenericTrigger.h"

namespace {

using namespace tiptoe;

constexpr const char* kStandIn = "levels/test_room.json";
constexpr int kGamePlayScene = 2;

// ---------------------------------------------------------------- messages

/// One fault: where (object path inside the level, "Component.field") and what.
struct Fault {
    std::string object;
    std::string field;
    std::string what;
};

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : separator) + p;
    return out;
}

/// The path of `object` below the level's root ("PlayArea/Stove"); the root itself is "(root)", and an
/// object outside the level keeps its scene path with a leading "/".
std::string PathInLevel(const GameObject* object, const GameObject* root) {
    if (!object) return "(none)";
    if (object == root) return "(root)";
    std::string path = object->Name();
    for (const GameObject* p = object->Parent(); p; p = p->Parent()) {
        if (p == root) return path;
        path = p->Name() + "/" + path;
    }
    return "/" + path;
}

/// Turns a JSON pointer inside a template ("/object/children/0/components/2/fields/onDoingAction/1/op")
/// into the object path, "Component.field" and the rest ("[1].op").
Fault PlaceInTemplate(const nlohmann::json& file, const std::string& pointer) {
    Fault f{"(root)", "", ""};
    std::vector<std::string> names;
    const nlohmann::json* at = &file;
    std::vector<std::string> tokens;
    for (size_t i = 1; i <= pointer.size();) {
        size_t next = pointer.find('/', i);
        if (next == std::string::npos) next = pointer.size();
        tokens.push_back(pointer.substr(i, next - i));
        i = next + 1;
    }
    for (size_t t = 0; t < tokens.size(); ++t) {
        const std::string& key = tokens[t];
        if (at->is_array()) {
            size_t n = static_cast<size_t>(std::atoi(key.c_str()));
            if (n >= at->size()) break;
            at = &(*at)[n];
        } else if (at->is_object() && at->contains(key)) {
            at = &(*at)[key];
        } else {
            break;
        }
        if (at->is_object() && at->contains("name") && (t == 0 || tokens[t - 1] == "children" || key == "object"))
            names.push_back((*at)["name"].get<std::string>());
        if (t >= 1 && tokens[t - 1] == "components" && at->is_object() && at->contains("type")) {
            f.field = (*at)["type"].get<std::string>();
        }
        if (t >= 1 && tokens[t - 1] == "fields") {
            f.field += "." + key;
            std::string rest;
            for (size_t r = t + 1; r < tokens.size(); ++r)
                rest += std::isdigit(static_cast<unsigned char>(tokens[r][0])) ? "[" + tokens[r] + "]" : "." + tokens[r];
            f.field += rest;
            break;
        }
    }
    if (names.size() > 1) f.object = Join({names.begin() + 1, names.end()}, "/");
    return f;
}

// ---------------------------------------------------------------- hooks as data

struct Call {
    size_t index = 0;  ///< place in its hook
    GameObject* target = nullptr;
    std::string component;
    std::string op;
    std::string arg;
};

struct Hook {
    Component* owner = nullptr;
    std::string field;
    std::vector<Call> calls;
    bool fired = false;
};

std::vector<Hook> HooksBelow(World& world, GameObject& root) {
    std::vector<Hook> hooks;
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
        for (const auto& c : o.Components()) {
            for (const TypeInfo* t = &c->Type(); t; t = t->base) {
                for (const FieldInfo& f : t->fields) {
                    if (f.typeName != std::string("hook")) continue;
                    Hook hook{c.get(), c->Type().name + "." + f.name, {}, false};
                    for (const nlohmann::json& j : f.write(*c)) {
                        if (!j.contains("op")) continue;  // run-time listeners
                        Call call;
                        call.index = hook.calls.size();
                        if (j["target"].is_string()) call.target = world.Find("/" + j["target"].get<std::string>());
                        call.component = j.value("component", "");
                        call.op = j["op"].get<std::string>();
                        call.arg = j.value("arg", "");
                        hook.calls.push_back(std::move(call));
                    }
                    // Every call counts, even a listener-only slot, so indices match the file.
                    if (!hook.calls.empty()) hooks.push_back(std::move(hook));
                }
            }
        }
        for (const auto& child : o.Children()) visit(*child);
    };
    visit(root);
    return hooks;
}

// ---------------------------------------------------------------- the checker

class Checker {
public:
    explicit Checker(World& world) : world_(world) {}

    bool LoadScene(std::string& error);
    /// The faults of one level template (already known to load or not).
    std::vector<Fault> CheckLevel(const std::string& templatePath, int mode, int level);
    /// Faults of the game-play scene itself that every level shares (areas without a fail pose).
    std::vector<Fault> CheckHouse();

    GamePlayManager* manager = nullptr;
    /// Prints the way through each level as the checker plays it (--verbose).
    bool verbose = false;

private:
    void CheckCatalogue(int mode, int level, std::vector<Fault>& out);
    void CheckTasks(GameObject& root, LevelBasedParams& script, std::vector<Hook>& hooks, std::vector<Fault>& out);
    void CheckItemsUsed(GameObject& root, const std::vector<Hook>& hooks, std::vector<Fault>& out);
    void CheckPlaces(GameObject& root, LevelBasedParams& script, std::vector<Fault>& out);
    void CheckAreas(GameObject* root, std::vector<Fault>& out);

    /// World-space bounds of the colliders on and below `object`; false when it has none.
    bool Bounds(const GameObject& object, Vec3& lo, Vec3& hi, bool triggersOnly) const;
    /// A floor point the husband can walk to from `from` that brings his eyes within reach of `target`
    /// (its bounds lo..hi) with nothing in the way of his ray. `best` is the nearest his eyes get and
    /// `blocked` tells whether every place near enough had something in the way.
    bool StandWithinReach(const NavMesh& mesh, const Vec3& from, const GameObject& target, const Vec3& lo,
                          const Vec3& hi, float& best, bool& blocked) const;

    World& world_;
    float eyeHeight_ = 1.6f;
    float bodyRadius_ = 0.35f;
    float bodyHeight_ = 1.8f;
};

bool Checker::LoadScene(std::string& error) {
    world_.Scenes().LoadScene(kGamePlayScene);
    for (int i = 0; i < 600 && world_.Scenes().ActiveSceneIndex() != kGamePlayScene; ++i) world_.Frame(1.0f / 60.0f);
    manager = GamePlayManager::Instance();
    if (world_.Scenes().ActiveSceneIndex() != kGamePlayScene || !manager) {
        error = "the game-play scene (scene 2) did not load";
        return false;
    }
    // His eyes above his feet, read off the husband the scene places (camera and capsule).
    if (FirstPersonController* player = manager->player.Get(); player && player->playerCamera) {
        if (auto* capsule = player->Object().GetComponent<CapsuleCollider>()) {
            const float scaleY = player->GetTransform().LocalScale().y;
            bodyHeight_ = capsule->height() * scaleY;
            bodyRadius_ = capsule->radius();
            const float feet = player->GetTransform().Position().y + capsule->center().y * scaleY - bodyHeight_ / 2;
            eyeHeight_ = player->playerCamera->GetTransform().Position().y - feet;
        }
    }
    return true;
}

void Checker::CheckCatalogue(int mode, int level, std::vector<Fault>& out) {
    const MissionObjectives* texts = manager->levelsData.Get();
    const LevelData* data = texts ? texts->Find(mode, level) : nullptr;
    const std::string where = "/Texts (prefabs/mission_objectives.json)";
    const std::string entry = "MissionObjectives.modesData[" + std::to_string(mode) + "].levels[" + std::to_string(level) + "]";
    if (!data) {
        out.push_back({where, entry, "the texts catalogue has no entry for this level"});
        return;
    }
    struct Text {
        const char* field;
        const char* what;
        const std::string& text;
    };
    const Text fields[] = {{"levelNames", "name", data->levelNames},
                           {"levelObjectives", "objective", data->levelObjectives},
                           {"levelHints", "hint", data->levelHints}};
    for (const Text& t : fields) {
        if (t.text.find_first_not_of(" \t\n") == std::string::npos)
            out.push_back({where, entry + "." + t.field, std::string("empty: the level has no ") + t.what});
    }
}

namespace {
bool ActiveIn(const GameObject* o, const std::map<const GameObject*, bool>& active) {
    for (; o; o = o->Parent()) {
        auto it = active.find(o);
        if (!(it == active.end() ? o->ActiveSelf() : it->second)) return false;
    }
    return true;
}
std::string Quoted(const std::vector<std::string>& tasks, int k) {
    return std::to_string(k + 1) + " \"" + tasks[static_cast<size_t>(k)] + "\"";
}
}  // namespace

// The player's way through the level, played on the hooks alone: every hook the player can set off (an
// item picked, an action point used, a trigger entered, a relay switched on ...) fires once, those that
// move on or change nothing first, those that go back only when nothing else moves, and completion last.
// The level passes when LevelComplete fires with the last task showing.
void Checker::CheckTasks(GameObject& root, LevelBasedParams& script, std::vector<Hook>& hooks, std::vector<Fault>& out) {
    const std::vector<std::string>& tasks = script.tasks;
    if (tasks.empty()) {
        out.push_back({"(root)", "LevelBasedParams.tasks", "empty: a level needs at least one task"});
        return;
    }
    std::map<const GameObject*, bool> active;
    // The game-play manager switches the start cut scene on before the objective.
    if (script.levelStartCutScene) active[script.levelStartCutScene.Get()] = true;
    std::set<std::string> handedOver;  // item kinds handed over along their curve
    std::set<const GameObject*> called;  // objects whose operations a fired hook called
    auto isScript = [&](const Call& c) { return c.target == &root && (c.component.empty() || c.component == "LevelBasedParams"); };
    auto canFire = [&](const Hook& h) {
        const GameObject& o = h.owner->Object();
        const std::string type = h.owner->Type().name;
        if (h.field == "LevelBasedParams.onLevelStart") return true;
        if (!ActiveIn(&o, active)) return false;
        if (type == "PickableItem") {
            const auto* item = static_cast<const PickableItem*>(h.owner);
            const bool picked = h.field == "PickableItem.onItemPicked";
            // An item handed over along its curve has left the hand for good: it is never dropped after.
            return picked ? (o.CompareTag("pickableItem") || called.count(&o)) && (item->isPickable || called.count(&o))
                          : handedOver.count(ItemCategoryName(item->itemType)) == 0;
        }
        if (type == "CurveMovement") {
            const auto* item = o.GetComponent<PickableItem>();
            return called.count(&o) || (item && handedOver.count(ItemCategoryName(item->itemType)));
        }
        if (h.field == "GenericActionListener.onDoingAction") return o.CompareTag("genericAction") || called.count(&o);
        if (h.field == "GenericTrigger.onFading" || h.field == "ObjectEventTrigger.onFadingEvent") return called.count(&o) > 0;
        return true;
    };
    int task = 0;
    std::optional<int> completedAt;
    const Hook* completer = nullptr;
    std::string lastKind;
    auto fire = [&](Hook& h) {
        h.fired = true;
        const int before = task;
        for (const Call& c : h.calls) {
            if (c.target) called.insert(c.target);
            if (isScript(c) && c.op == "SetCurrentTask") {
                task = c.arg == "1" ? std::min(task + 1, static_cast<int>(tasks.size()) - 1) : std::max(task - 1, 0);
            } else if (isScript(c) && c.op == "LevelComplete" && !completedAt) {
                completedAt = task;
                completer = &h;
            } else if (c.op == "SetActive" && c.target) {
                active[c.target] = c.arg == "true";
            } else if (c.op == "SetAnimatedPickableItem" || c.op == "SetAnimatedItemToDrop") {
                lastKind = c.arg;
            } else if ((c.op == "DropAnimatedPickableItem" || c.op == "DropAnimatedItem") && !lastKind.empty()) {
                handedOver.insert(lastKind);
            }
        }
        if (verbose)
            std::printf("  %s %s: task %d -> %d%s\n", PathInLevel(&h.owner->Object(), &root).c_str(), h.field.c_str(),
                        before + 1, task + 1, completer == &h ? ", LevelComplete" : "");
    };
    auto kind = [&](const Hook& h) {
        int k = 0;  // 1 goes back, 2 completes
        for (const Call& c : h.calls) {
            if (isScript(c) && c.op == "SetCurrentTask" && c.arg != "1") k |= 1;
            if (isScript(c) && c.op == "LevelComplete") k |= 2;
        }
        return k;
    };
    while (!completedAt) {
        Hook* next = nullptr;
        for (int wanted : {0, 1, 2, 3}) {
            // Completion only once the last task shows, unless nothing else is left to do.
            for (Hook& h : hooks) {
                if (!h.fired && kind(h) == wanted && canFire(h)) {
                    next = &h;
                    break;
                }
            }
            if (next) break;
        }
        if (!next) break;
        // Prefer moving on over completing early: a completing hook waits while any other can fire.
        if (kind(*next) & 2 && task < static_cast<int>(tasks.size()) - 1) {
            bool other = false;
            for (Hook& h : hooks) other = other || (!h.fired && !(kind(h) & 2) && canFire(h));
            if (other) continue;
        }
        fire(*next);
    }
    const int last = static_cast<int>(tasks.size()) - 1;
    bool anyComplete = false;
    for (const Hook& h : hooks) anyComplete = anyComplete || (kind(h) & 2);
    if (!anyComplete) {
        out.push_back({"(root)", "LevelBasedParams.tasks", "no hook in the level calls LevelComplete"});
    } else if (!completedAt) {
        out.push_back({"(root)", "LevelBasedParams.tasks",
                       task < last ? "task " + Quoted(tasks, task + 1) + " of " + std::to_string(tasks.size()) +
                                         " is never shown: after task " + Quoted(tasks, task) +
                                         " no hook the player can set off calls SetCurrentTask(1)"
                                   : "the last task " + Quoted(tasks, last) +
                                         " shows, but no hook the player can set off then calls LevelComplete"});
    } else if (*completedAt < last) {
        out.push_back({PathInLevel(&completer->owner->Object(), &root), completer->field,
                       "calls LevelComplete at task " + Quoted(tasks, *completedAt) + " of " +
                           std::to_string(tasks.size()) + ", before task " + Quoted(tasks, *completedAt + 1) +
                           " is shown"});
    }
}

// A call by name (SendMessage, BroadcastMessage) is bound to no operation when the level loads: the name
// must be one that a component of the target (or below it, for a broadcast) offers.
void CheckMessages(GameObject& root, const std::vector<Hook>& hooks, std::vector<Fault>& out) {
    for (const Hook& h : hooks) {
        for (const Call& c : h.calls) {
            const bool broadcast = c.op == "BroadcastMessage";
            if ((c.op != "SendMessage" && !broadcast) || !c.target) continue;
            bool offered = false;
            std::function<void(const GameObject&)> look = [&](const GameObject& o) {
                for (const auto& component : o.Components())
                    offered = offered || component->Type().FindOperation(c.arg) != nullptr;
                if (broadcast)
                    for (const auto& child : o.Children()) look(*child);
            };
            look(*c.target);
            if (!offered)
                out.push_back({PathInLevel(&h.owner->Object(), &root), h.field + "[" + std::to_string(c.index) + "].arg",
                               c.op + "(\"" + c.arg + "\") reaches no component of " + PathInLevel(c.target, &root) +
                                   (broadcast ? " or below it" : "") + " that offers " + c.arg});
        }
    }
}

void Checker::CheckItemsUsed(GameObject& root, const std::vector<Hook>& hooks, std::vector<Fault>& out) {
    // Volumes that watch for items by their tag (a trigger that takes the item dropped into it).
    std::set<std::string> watchedTags;
    for (const Hook& h : hooks) {
        std::vector<std::string> tags;
        if (auto* t = dynamic_cast<GenericTrigger*>(h.owner)) tags = t->tagsToDetect;
        if (auto* a = dynamic_cast<GenericAction*>(h.owner)) tags = a->tagsToDetect;
        for (const std::string& tag : tags)
            if (tag != "Player") watchedTags.insert(tag);
    }
    for (PickableItem* item : root.GetComponentsInChildren<PickableItem>(true)) {
        GameObject& o = item->Object();
        const std::string kindName = ItemCategoryName(item->itemType);
        bool used = watchedTags.count(o.Tag()) > 0;
        for (const Hook& h : hooks) {
            // Its own hooks (picked, dropped, its flight's end) or a call that reaches it or hands it over.
            if (&h.owner->Object() == &o) used = true;
            for (const Call& c : h.calls) {
                if (c.target && (c.target == &o || c.target->IsChildOf(&o))) used = true;
                if ((c.op == "SetAnimatedPickableItem" || c.op == "SetAnimatedItemToDrop") && c.arg == kindName) used = true;
            }
        }
        if (!used)
            out.push_back({PathInLevel(&o, &root), "PickableItem.itemType",
                           "no task uses this " + kindName + ": no hook of the level is on it, calls it or hands a " +
                               kindName + " over"});
    }
}

bool Checker::Bounds(const GameObject& object, Vec3& lo, Vec3& hi, bool triggersOnly) const {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    for (Collider* c : object.GetComponentsInChildren<Collider>(true)) {
        if (!triggersOnly || c->isTrigger()) c->AppendTriangles(vertices, indices);
    }
    if (vertices.empty()) return false;
    lo = hi = vertices[0];
    for (const Vec3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return true;
}

bool Checker::StandWithinReach(const NavMesh& mesh, const Vec3& from, const GameObject& target, const Vec3& lo,
                               const Vec3& hi, float& best, bool& blocked) const {
    const float reach = FirstPersonController::kReach;
    const Vec3 centre = (lo + hi) * 0.5f;
    const PhysicsWorld* physics = world_.Get<PhysicsWorld>();
    const int32_t sees = Layers::Mask(Layers::Default) | Layers::Mask(Layers::GenericAction) |
                         Layers::Mask(Layers::PickableItem);
    best = 1e9f;
    blocked = false;
    // Floor points around it, up to the ray's length away; each must be walkable from where he starts,
    // and his ray from there must meet the target before anything else.
    for (float dx = -reach; dx <= reach; dx += 0.25f) {
        for (float dz = -reach; dz <= reach; dz += 0.25f) {
            Vec3 probe{centre.x + dx, lo.y - 1.0f, centre.z + dz};
            Vec3 floor;
            if (!mesh.SamplePosition(probe, 2.5f, floor)) continue;
            const Vec3 eye = floor + Vec3{0, eyeHeight_, 0};
            const Vec3 nearest = glm::clamp(eye, lo, hi);
            const float d = glm::length(nearest - eye);
            if (d > reach) {
                best = std::min(best, d);
                continue;
            }
            NavMeshPath path;
            if (mesh.CalculatePath(from, floor, path) != NavMeshPathStatus::Complete) continue;
            best = std::min(best, d);
            // Aim at the middle of the target as seen from there (its centre, held within reach).
            const Vec3 aim = glm::length(centre - eye) <= reach ? centre : nearest;
            RaycastHit hit;
            if (physics && glm::length(aim - eye) > 1e-3f &&
                physics->Raycast(eye, glm::normalize(aim - eye), reach, hit, sees, QueryTriggers::Collide) &&
                hit.object != &target && !hit.object->IsChildOf(&target)) {
                blocked = true;
                continue;
            }
            return true;
        }
    }
    return false;
}

void Checker::CheckPlaces(GameObject& root, LevelBasedParams& script, std::vector<Fault>& out) {
    NavigationSystem* nav = world_.Get<NavigationSystem>();
    const NavMesh* mesh = nav ? nav->Mesh() : nullptr;
    if (!mesh) {
        out.push_back({"(root)", "", "there is no navigation mesh in the house with this level in it"});
        return;
    }
    // A point stands on the mesh when the mesh lies within `within` of it across and within 1.2 m below
    // or above it (the husband's start is the centre of his capsule, 0.9 m up).
    auto onMesh = [&](const GameObject* o, float within, Vec3& floor) {
        if (!o) return false;
        const Vec3 p = o->GetTransform().Position();
        return mesh->SamplePosition(p, 1.2f, floor) && glm::length(Vec2(floor.x - p.x, floor.z - p.z)) <= within &&
               std::fabs(floor.y - p.y) <= 1.2f;
    };
    Vec3 start;
    if (!script.playerPos) {
        out.push_back({"(root)", "LevelBasedParams.playerPos", "not set: the husband has no start"});
        return;
    }
    if (!onMesh(script.playerPos.Get(), 0.5f, start)) {
        out.push_back({PathInLevel(script.playerPos.Get(), &root), "LevelBasedParams.playerPos",
                       "the husband's start is off the navigation mesh"});
        return;
    }
    // A catch before he walks into any area volume would find no fail pose for his area.
    bool inArea = false;
    for (AreaName* area : world_.FindObjectsOfType<AreaName>()) {
        Vec3 lo, hi;
        const Vec3 p = script.playerPos->GetTransform().Position();
        if (Bounds(area->Object(), lo, hi, true) && glm::all(glm::greaterThanEqual(p, lo)) &&
            glm::all(glm::lessThanEqual(p, hi)))
            inArea = true;
    }
    if (!inArea)
        out.push_back({PathInLevel(script.playerPos.Get(), &root), "LevelBasedParams.playerPos",
                       "the husband's start lies in no area volume (AreaName): caught before he walks into one, he "
                       "would have no fail cut scene"});
    if (script.levelHaveWife) {
        Vec3 wifeStart;
        if (!script.wifePos || !onMesh(script.wifePos.Get(), 0.5f, wifeStart)) {
            out.push_back({PathInLevel(script.wifePos.Get(), &root), "LevelBasedParams.wifePos",
                           "the wife's start is off the navigation mesh"});
        } else if (script.waypoints) {
            for (const auto& point : script.waypoints->Children()) {
                Vec3 floor;
                NavMeshPath path;
                if (!onMesh(point.get(), 0.5f, floor)) {
                    out.push_back({PathInLevel(point.get(), &root), "LevelBasedParams.waypoints",
                                   "this waypoint is off the navigation mesh (more than 0.5 m from it)"});
                } else if (mesh->CalculatePath(wifeStart, floor, path) != NavMeshPathStatus::Complete) {
                    out.push_back({PathInLevel(point.get(), &root), "LevelBasedParams.waypoints",
                                   "the wife cannot walk to this waypoint from her start"});
                }
            }
        }
    }
    char distance[32];
    auto reachable = [&](const GameObject& o, const char* field, const char* what) {
        Vec3 lo, hi;
        if (!Bounds(o, lo, hi, false)) lo = hi = o.GetTransform().Position();
        float best = 0;
        bool blocked = false;
        if (!StandWithinReach(*mesh, start, o, lo, hi, best, blocked)) {
            std::snprintf(distance, sizeof distance, "%.1f", static_cast<double>(best));
            char eye[16], reach[16];
            std::snprintf(eye, sizeof eye, "%.2f", static_cast<double>(eyeHeight_));
            std::snprintf(reach, sizeof reach, "%.1f", static_cast<double>(FirstPersonController::kReach));
            const std::string how =
                blocked       ? std::string("from every floor within reach something is in the way of his ray")
                : best > 1e8f ? std::string("no floor he can walk to lies within ") + reach + " m of it"
                              : std::string("standing as near as he can get, his eyes (") + eye + " m up) are " +
                                    distance + " m from it";
            out.push_back({PathInLevel(&o, &root), field,
                           std::string(what) + " is out of the husband's reach: " + how + "; the ray reaches " + reach +
                               " m"});
        }
    };
    for (PickableItem* item : root.GetComponentsInChildren<PickableItem>(true)) {
        reachable(item->Object(), "PickableItem", "this item");
    }
    for (GenericActionListener* point : root.GetComponentsInChildren<GenericActionListener>(true)) {
        reachable(point->Object(), "GenericActionListener", "this action point");
    }
    // Volumes he walks into: some walkable floor under them, within his body's radius.
    auto enterable = [&](const GameObject& o, const std::vector<std::string>& tags, const char* field) {
        if (std::find(tags.begin(), tags.end(), "Player") == tags.end()) return;
        Vec3 lo, hi;
        if (!Bounds(o, lo, hi, true)) return;
        lo -= Vec3{bodyRadius_, bodyHeight_, bodyRadius_};
        hi += Vec3{bodyRadius_, 0, bodyRadius_};
        const Vec3 centre = (lo + hi) * 0.5f;
        for (float dx = lo.x; dx <= hi.x; dx += 0.2f) {
            for (float dz = lo.z; dz <= hi.z; dz += 0.2f) {
                Vec3 floor;
                NavMeshPath path;
                if (mesh->SamplePosition({dx, centre.y, dz}, (hi.y - lo.y) / 2 + 0.1f, floor) && floor.x >= lo.x &&
                    floor.x <= hi.x && floor.z >= lo.z && floor.z <= hi.z && floor.y >= lo.y && floor.y <= hi.y &&
                    mesh->CalculatePath(start, floor, path) == NavMeshPathStatus::Complete)
                    return;
            }
        }
        out.push_back({PathInLevel(&o, &root), field,
                       "the husband cannot walk into this volume: no floor he can reach from his start lies under it"});
    };
    for (GenericAction* a : root.GetComponentsInChildren<GenericAction>(true)) {
        enterable(a->Object(), a->tagsToDetect, "GenericAction");
    }
    for (GenericTrigger* t : root.GetComponentsInChildren<GenericTrigger>(true)) {
        enterable(t->Object(), t->tagsToDetect, "GenericTrigger");
    }
}

void Checker::CheckAreas(GameObject* root, std::vector<Fault>& out) {
    AreaSystem* areas = manager->areaSystem.Get();
    std::vector<AreaName*> volumes;
    if (root) {
        volumes = root->GetComponentsInChildren<AreaName>(true);
    } else {
        for (AreaName* a : world_.FindObjectsOfType<AreaName>(true)) volumes.push_back(a);
    }
    for (AreaName* volume : volumes) {
        bool posed = false;
        if (areas) {
            for (const AllAreas& entry : areas->allAreas) {
                if (entry.areaName && entry.areaName->area == volume->area && entry.areaTransform) posed = true;
            }
        }
        if (!posed)
            out.push_back({PathInLevel(&volume->Object(), root), "AreaName.area",
                           "area " + AreaText(volume->area) +
                               " has no fail pose: no entry of the game-play scene's AreaSystem.allAreas gives it an areaTransform"});
    }
    if (!root && (!areas || areas->cutscenes.empty()))
        out.push_back({areas ? "/" + ObjectPath(&areas->Object()) : "(none)", "AreaSystem.cutscenes",
                       "no fail cut scene: a catch would end the level at once"});
}

std::vector<Fault> Checker::CheckHouse() {
    std::vector<Fault> out;
    CheckAreas(nullptr, out);
    return out;
}

std::vector<Fault> Checker::CheckLevel(const std::string& templatePath, int mode, int level) {
    std::vector<Fault> out;
    CheckCatalogue(mode, level, out);
    std::string error;
    auto asset = world_.Scenes().Prefabs().Load(templatePath, error);
    if (!asset) {
        out.push_back({"(file)", "", error});
        return out;
    }
    // Built as the game-play manager builds it: a copy in the game-play scene, then switched on, its play
    // area shown as at the objective's OK. A template with errors builds nothing; each error names its place.
    std::vector<std::string> lines;
    Subscription errors = Log::Connect([&](LogLevel levelOfLine, std::string_view line) {
        if (levelOfLine == LogLevel::Error) lines.emplace_back(line);
    });
    GameObject* copy = world_.Instantiate(*asset);
    errors.Reset();
    if (!copy) {
        const nlohmann::json file{{"object", asset->Object()}};
        for (const std::string& line : lines) {
            // "levels/x.json: /object/children/0/...: message"
            const size_t start = line.find(": /");
            const size_t end = start == std::string::npos ? std::string::npos : line.find(": ", start + 2);
            if (start == std::string::npos || end == std::string::npos) {
                // The heading line ("instantiating prefab ... failed:") says nothing the others do not.
                if (line.find("instantiating prefab") == std::string::npos) out.push_back({"(file)", "", line});
                continue;
            }
            Fault f = PlaceInTemplate(file, line.substr(start + 2, end - start - 2));
            f.what = line.substr(end + 2);
            out.push_back(std::move(f));
        }
        if (lines.empty()) out.push_back({"(file)", "", "the template builds nothing"});
        return out;
    }
    auto* script = copy->GetComponent<LevelBasedParams>();
    if (!script) {
        out.push_back({"(root)", "", "the template's root has no LevelBasedParams"});
    } else {
        copy->SetActive(true);
        if (script->playArea) {
            script->playArea->SetActive(true);
        } else {
            out.push_back({"(root)", "LevelBasedParams.playArea", "not set"});
        }
        std::vector<Hook> hooks = HooksBelow(world_, *copy);
        CheckMessages(*copy, hooks, out);
        CheckTasks(*copy, *script, hooks, out);
        CheckItemsUsed(*copy, hooks, out);
        CheckPlaces(*copy, *script, out);
        CheckAreas(copy, out);
    }
    world_.Destroy(copy);
    world_.Frame(1.0f / 60.0f);
    return out;
}

void Print(const std::string& who, const std::vector<Fault>& faults, const char* prefix) {
    for (const Fault& f : faults) {
        std::string where = f.object;
        if (!f.field.empty()) where += ": " + f.field;
        std::printf("%s%s: %s: %s\n", prefix, who.c_str(), where.c_str(), f.what.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path content = TIPTOE_CONTENT_DIR;
    std::string indexPath = "levels/index.json";
    std::filesystem::path dataDir;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--content" && i + 1 < argc) {
            content = argv[++i];
        } else if (a == "--index" && i + 1 < argc) {
            indexPath = argv[++i];
        } else if (a == "--data-dir" && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (a == "--verbose") {
            verbose = true;
        } else {
            std::fprintf(stderr, "usage: check_levels [--content DIR] [--index PATH] [--data-dir DIR] [--verbose]\n");
            return 2;
        }
    }
    RegisterAllTypes(TypeRegistry::Global());
    World world;
    auto store = PreferenceStore::OpenInMemory();
    PlayerPrefs::Attach(store.get());
    world.Provide<PreferenceStore>(store.get());
    EngineSubsystems engine;
    std::string error;
    if (!InstallEngine(world, EngineSetup{}, engine, error)) {
        std::fprintf(stderr, "check_levels: %s\n", error.c_str());
        return 2;
    }
    Log::SetEcho(false);
    if (!world.Scenes().SetContentRoot(content)) {
        std::fprintf(stderr, "check_levels: no content folder at %s\n", content.string().c_str());
        return 2;
    }
    if (!dataDir.empty()) {
        std::filesystem::create_directories(dataDir);
        world.Scenes().SetDataRoot(dataDir);
    }
    world.Scenes().SetWaitForReader(true);
    Checker checker(world);
    checker.verbose = verbose;
    if (!checker.LoadScene(error)) {
        std::fprintf(stderr, "check_levels: %s\n", error.c_str());
        return 2;
    }
    LevelIndex index = LevelIndex::Read(content, indexPath);
    if (checker.manager->levelsData) {
        for (std::string& fault : index.CompareWithCatalogue(checker.manager->levelsData->modesData))
            index.errors.push_back(std::move(fault));
    }
    for (const std::string& e : index.errors) std::printf("FAIL %s\n", e.c_str());
    if (index.modes.empty()) return 2;

    int failed = index.Clean() ? 0 : 1, passed = 0;
    const std::vector<Fault> house = checker.CheckHouse();
    Print("the game-play scene (scenes/gameplay.json)", house, "FAIL ");
    failed += house.empty() ? 0 : 1;
    // The stand-in is checked once; the levels that still use it are named with it.
    std::map<std::string, std::vector<Fault>> checked;
    std::vector<std::string> standIns;
    for (size_t m = 0; m < index.modes.size(); ++m) {
        for (size_t l = 0; l < index.modes[m].levels.size(); ++l) {
            const IndexedLevel& entry = index.modes[m].levels[l];
            if (entry.templatePath.empty()) continue;  // already reported by the index
            const std::string who = entry.id + " (" + entry.templatePath + ")";
            if (verbose) std::printf("%s, the way through:\n", who.c_str());
            std::vector<Fault> faults = checker.CheckLevel(entry.templatePath, static_cast<int>(m), static_cast<int>(l));
            if (entry.templatePath == kStandIn) {
                standIns.push_back(entry.id);
                // The catalogue's texts are the level's own, stand-in or not.
                std::vector<Fault> own, shared;
                for (Fault& f : faults) (f.object.rfind("/Texts", 0) == 0 ? own : shared).push_back(std::move(f));
                Print(who, own, "FAIL ");
                failed += own.empty() ? 0 : 1;
                if (!checked.count(kStandIn)) checked[kStandIn] = std::move(shared);
                continue;
            }
            Print(who, faults, "FAIL ");
            (faults.empty() ? passed : failed) += 1;
            if (faults.empty()) std::printf("ok   %s\n", who.c_str());
        }
    }
    if (!standIns.empty()) {
        std::printf("note %zu levels still play the stand-in %s (not counted): %s\n", standIns.size(), kStandIn,
                    Join(standIns, ", ").c_str());
        Print(std::string("stand-in ") + kStandIn, checked[kStandIn], "note ");
    }
    std::printf("%d levels pass, %d fail, %zu use the stand-in\n", passed, failed, standIns.size());
    return failed ? 1 : 0;
}
