#pragma once
// The level script on the root of every level template. It keeps the task list and the task shown,
// is the target of the hooks of everything inside the template, forwards to the game-play manager
// and the interface, ends the level, and plays the short slow-motion look at the wife.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventHook.h"

namespace tiptoe {

class GameObject;
class GamePlayManager;
template <class T>
class TypeBuilder;

class LevelBasedParams : public Component {
public:
    /// Cut scene played before the objective; its end calls StartTheLevel(). Optional.
    Ref<GameObject> levelStartCutScene;
    /// The level's playable content: shown when play starts, hidden by the fail sequence.
    Ref<GameObject> playArea;
    /// Task texts in the order the player meets them; at least one.
    std::vector<std::string> tasks;
    /// Start pose of the husband.
    Ref<GameObject> playerPos;
    bool levelHaveWife = false;
    /// Start pose of the wife.
    Ref<GameObject> wifePos;
    /// Parent of the wife's patrol points; shown and hidden together with her.
    Ref<GameObject> waypoints;
    bool wifeCanBeDistracted = false;
    /// Where a distracted wife is sent.
    Ref<GameObject> wifeDistractionPoint;
    /// Invoked once when play starts.
    EventHook onLevelStart;
    /// The level flow that copied this level; set by the manager when it makes the copy.
    Ref<GamePlayManager> gamePlayManager;

    /// incValue 1 moves to the next task (stopping at the last), any other value back one (stopping
    /// at the first); the task is shown either way.
    void SetCurrentTask(int incValue);
    /// Shows the level's objective; bound to the end of the start cut scene.
    void StartTheLevel();
    /// Forwards to the game-play manager.
    void EnablePlayer(bool flag);
    /// Forwards to the game-play manager.
    void EnableWife(bool flag);
    /// Completes the level one frame later.
    void LevelComplete();
    /// Turns the husband toward the wife and runs the game at a quarter speed for one game second.
    void LookAtWife();
    /// Sends the wife to `target`; an empty target sends her back to her patrol.
    void SetWifeCustomDestination(GameObject* target);

    /// Index into tasks of the task shown.
    int CurrentTaskNo() const { return _currentTaskNo; }
    /// The text of the task shown; empty when the level has no tasks.
    std::string CurrentTaskText() const;

    static void Register(TypeBuilder<LevelBasedParams>& type);

private:
    Routine CompleteNextFrame();
    Routine LookAtWifeRoutine();

    int _currentTaskNo = 0;
};

}  // namespace tiptoe
