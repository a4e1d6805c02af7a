/*
 * Plays small controllers written as JSON through whole world frames and checks what comes out:
 * clip events, state callbacks, animated transforms and fields, transitions and error messages.
 * The fixture's actor carries a Puppet, the target of events and field tracks, and gets an
 * Animator built from the test's JSON. A Journal on each state writes its callbacks into one
 * shared list, so their order across states can be compared as text. Tests set parameters or call
 * Play, step the world, then look at the result.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace tiptoe {
namespace {

// What clip events and tracks reach: operations by name and number fields.
class Puppet : public Component {
public:
    int steps = 0;
    std::vector<std::string> said;
    float glow = 0.0f;
    // The track test drives weights[1], so the list needs its elements before the clip plays.
    std::vector<float> weights{0, 0, 0};
    void Step() { ++steps; }
    void Say(const std::string& text) { said.push_back(text); }
    // These names are what the JSON refers to: "function": "Step" in an event, "field:Puppet.glow"
    // in a track. Renaming one here means changing the clips too.
    static void Register(TypeBuilder<Puppet>& type) {
        type.Field("glow", &Puppet::glow);
        type.Field("weights", &Puppet::weights);
        type.Operation("Step", &Puppet::Step);
        type.Operation("Say", &Puppet::Say);
    }
};

// Writes the state callbacks it hears, updates once per state visit.
class Journal : public StateMachineBehaviour {
public:
    // Keeps a reference, not a copy: journals given the same list write into one sequence.
    explicit Journal(std::vector<std::string>& lines) : lines_(lines) {}
    void OnStateEnter(Animator&, const AnimatorStateInfo& s) override {
        lines_.push_back("enter " + s.name);
        // A visit need not be compared with the one before it: the floor for the time check starts
        // at the time of entry.
        lastTime_ = s.normalizedTime;
    }
    void OnStateUpdate(Animator&, const AnimatorStateInfo& s) override {
        // Repeated updates of one state fold into a single line, so the expected lists do not
        // depend on how many frames a state lasted.
        if (lines_.empty() || lines_.back() != "update " + s.name) lines_.push_back("update " + s.name);
        // Within a visit time may stand still but not run back. A looping state therefore has to
        // count on past 1 instead of wrapping to 0.
        EXPECT_GE(s.normalizedTime, lastTime_ - 1e-6f) << s.name;
        lastTime_ = s.normalizedTime;
    }
    void OnStateExit(Animator&, const AnimatorStateInfo& s) override {
        // Marks an exit that leads back into the same state, so a restart can be told from a real
        // change of state.
        lines_.push_back("exit " + s.name + (s.nextStateIsSame ? " (again)" : ""));
        lastTime_ = 0.0f;
    }

private:
    std::vector<std::string>& lines_;
    float lastTime_ = 0.0f;
};

class AnimatorTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared. Registration is written as an
    // initialiser so that the types are known before the world is built and the actor gets its
    // Puppet below; the comma expression only serves to yield a value for the bool.
    bool registered =
        (RegisterAnimTypes(TypeRegistry::Global()), TypeRegistry::Global().Register<Puppet>("Puppet"), true);
    World world;
    AnimationSystem& system = InstallAnimation(world);
    GameObject* actor = world.CreateObject("Actor");
    Puppet* puppet = actor->AddComponent<Puppet>();
    std::vector<std::string> lines;

    // Parses the controller, puts it on the actor and hangs a Journal on each of its states. The
    // controller is set first, because behaviours are attached by state name.
    Animator* Make(const char* json) {
        std::string error;
        auto controller = AnimatorController::Parse(nlohmann::json::parse(json), error);
        EXPECT_TRUE(controller) << error;
        auto* animator = actor->AddComponent<Animator>();
        animator->SetController(controller);
        for (const auto& s : controller->states)
            animator->AddBehaviour(s.name, std::make_unique<Journal>(lines));
        return animator;
    }
};

TEST_F(AnimatorTest, ClipEventsFireOncePerLoopWhateverTheFrameRate) {
    Animator* animator = Make(R"({"states": [{"name": "Walk", "clip": {"length": 1, "loop": true,
        "events": [{"time": 0, "function": "Say", "arg": "start"}, {"time": 0.5, "function": "Step"}]}}]})");
    world.Step(195);  // 3.25 s at 60 frames a second
    // In 3.25 s the event at 0.5 is passed at 0.5, 1.5 and 2.5. The one at 0 fires at 0, 1, 2 and
    // 3, so "start" is said four times.
    EXPECT_EQ(puppet->steps, 3);
    EXPECT_EQ(puppet->said, (std::vector<std::string>{"start", "start", "start", "start"}));
    // Long frames (0.3 s) pass the same times.
    animator->SetEnabled(false);
    // Switching off and on starts the state over, so the second count begins at time 0 again.
    animator->SetEnabled(true);
    puppet->steps = 0;
    // No frame lands on 0.5: the clip goes from 0.3 to 0.6. The event must fire because its time
    // was passed, not because it was hit.
    world.Step(10, 0.3f);  // 3 s
    EXPECT_EQ(puppet->steps, 3);
}

TEST_F(AnimatorTest, StateCallbacksComeInOrderAcrossTriggersExitTimesAndRestarts) {
    Animator* animator = Make(R"({
        "parameters": {"Go": "trigger", "Again": "trigger"},
        "states": [{"name": "Idle", "clip": {"length": 1, "loop": true}},
                   {"name": "Wave", "clip": {"length": 0.5}}],
        "transitions": [{"from": "Idle", "to": "Wave", "trigger": "Go"},
                        {"from": "Wave", "to": "Wave", "trigger": "Again"},
                        {"from": "Wave", "to": "Idle", "exitTime": 1}]})");
    world.Step(10);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "Idle");
    animator->SetTrigger("Go");
    world.Step(10);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Wave"));
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo().loop);
    animator->SetTrigger("Again");
    // One second covers the rest of the story: Wave restarts, plays its 0.5 s, leaves at exitTime
    // 1, which is one full clip length, and Idle runs for the remaining time.
    world.Step(60);
    EXPECT_EQ(lines, (std::vector<std::string>{"enter Idle", "update Idle", "exit Idle", "enter Wave",
                                               "update Wave", "exit Wave (again)", "enter Wave",
                                               "update Wave", "exit Wave", "enter Idle", "update Idle"}));
    const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo();
    // Wave's clip is 0.5 long, so a length of 1 belongs to Idle.
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    EXPECT_GT(info.normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, ATriggerSetEveryFrameDoesNotRestartThePlayingState) {
    // A printf format: the %s takes the optional canTransitionToSelf key, so the text can hold no
    // other percent sign.
    const char* controller = R"({
        "parameters": {"Chase": "trigger"},
        "states": [{"name": "Idle"}, {"name": "Chase", "clip": {"length": 4, "loop": true}}],
        "transitions": [{"from": "any", "to": "Chase", "trigger": "Chase"%s}]})";
    for (bool toSelf : {false, true}) {
        lines.clear();
        // Has to hold the whole controller with the option added. A longer text would be cut by
        // snprintf, and parsing the broken JSON would throw.
        char json[600];
        std::snprintf(json, sizeof json, controller, toSelf ? ", \"canTransitionToSelf\": true" : "");
        // A world per round, so the second controller starts from Idle and not from the state the
        // first one reached.
        World w;
        InstallAnimation(w);
        GameObject* o = w.CreateObject("Wife");
        auto* animator = o->AddComponent<Animator>();
        std::string error;
        animator->SetController(AnimatorController::Parse(nlohmann::json::parse(json), error));
        animator->AddBehaviour("Chase", std::make_unique<Journal>(lines));
        for (int frame = 0; frame < 30; ++frame) {
            // Set again before each frame, as a game script does that asks for the chase for as
            // long as it lasts.
            animator->SetTrigger("Chase");
            w.Step(1);
        }
        const long enters = std::count(lines.begin(), lines.end(), "enter Chase");
        if (toSelf) {
            EXPECT_GT(enters, 20) << "asked to, it restarts each frame";
        } else {
            EXPECT_EQ(enters, 1);
            // The first of the 30 frames goes into the change from Idle, and the other 29 advance
            // the clip: 29 / 60 s of a 4 s clip is about 0.12. A restart would have put it back
            // near 0.
            EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 29.0f / 60.0f / 4.0f, 0.01f);
        }
    }
}

TEST_F(AnimatorTest, TracksDriveChildrenActiveFlagsAndFields) {
    // Track paths are looked up below the animated object, so "Body/Arm" needs this nesting and
    // these names.
    GameObject* arm = actor->CreateChild("Body")->CreateChild("Arm");
    GameObject* lamp = actor->CreateChild("Lamp");
    Make(R"({"states": [{"name": "Show", "clip": {"length": 2, "tracks": [
        {"path": "Body/Arm", "property": "position", "keys": [[0, [0, 0, 0]], [2, [2, 4, 0]]]},
        {"path": "Body/Arm", "property": "rotation", "keys": [[0, [0, 0, 0]], [2, [0, 90, 0]]]},
        {"path": "Body/Arm", "property": "scale", "interpolation": "constant", "keys": [[0, [1, 1, 1]], [1, [2, 2, 2]]]},
        {"path": "Lamp", "property": "active", "keys": [[0, true], [0.5, false], [1.5, true]]},
        {"property": "field:Puppet.glow", "keys": [[0, 0], [2, 1]]},
        {"property": "field:Puppet.weights[1]", "keys": [[0, 100], [2, 0]]}]}}]})");
    world.Step(2, 0.25f);
    // Two frames of 0.25 s reach the key at 0.5 exactly, and a key counts from its own time on.
    EXPECT_FALSE(lamp->ActiveSelf());
    world.Step(2, 0.25f);  // one second in
    // Halfway through the 2 s clip, the linear tracks stand halfway between their keys: position
    // (1, 2, 0), 45 degrees, glow 0.5 and weights[1] down from 100 to 50.
    EXPECT_NEAR(arm->GetTransform().LocalPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(arm->GetTransform().LocalPosition().y, 2.0f, 1e-4f);
    EXPECT_NEAR(arm->GetTransform().LocalEulerAngles().y, 45.0f, 0.01f);
    EXPECT_FLOAT_EQ(arm->GetTransform().LocalScale().x, 2.0f);
    EXPECT_FLOAT_EQ(puppet->glow, 0.5f);
    EXPECT_FLOAT_EQ(puppet->weights[1], 50.0f);
    EXPECT_FALSE(lamp->ActiveSelf());
    // Now at 1.75 s, past the key at 1.5 that turns the lamp on again.
    world.Step(3, 0.25f);
    EXPECT_TRUE(lamp->ActiveSelf());
    world.Step(2, 0.25f);  // past the end: the clip holds its last values
    EXPECT_NEAR(arm->GetTransform().LocalEulerAngles().y, 90.0f, 0.01f);
    // The version tells a rewrite of the same value from no write at all, which the angle alone
    // could not show.
    const unsigned version = arm->GetTransform().Version();
    world.Step(4, 0.25f);
    EXPECT_EQ(arm->GetTransform().Version(), version) << "held values are not written again";
}

TEST_F(AnimatorTest, ParametersHoldOrReleaseTransitions) {
    Animator* animator = Make(R"({
        "parameters": {"Angry": "bool", "Speed": "float", "Mode": "int"},
        "states": [{"name": "Idle"}, {"name": "Run"}, {"name": "Shout"}],
        "transitions": [{"from": "Idle", "to": "Run", "when": [["Speed", ">", 2], ["Angry", false]]},
                        {"from": "any", "to": "Shout", "when": [["Angry", true], ["Mode", "==", 3]]},
                        {"from": "Shout", "to": "Idle", "when": [["Mode", "!=", 3]]}]})");
    struct Step {
        bool angry;
        float speed;
        int mode;
        const char* state;
    };
    // The rows run on one animator, so each starts in the state the last one left. Row three stays
    // in Run because Shout needs Angry and Mode 3 together. Row five leaves Shout because Mode is
    // no longer 3. In the last row, Speed 2 is not greater than 2, so Idle holds.
    const Step steps[] = {{false, 1, 0, "Idle"}, {false, 3, 0, "Run"}, {true, 3, 0, "Run"},
                          {true, 3, 3, "Shout"}, {true, 0, 2, "Idle"}, {false, 2, 0, "Idle"}};
    for (const Step& s : steps) {
        animator->SetBool("Angry", s.angry);
        animator->SetFloat("Speed", s.speed);
        animator->SetInteger("Mode", s.mode);
        world.Step(1);
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, s.state)
            << s.angry << " " << s.speed << " " << s.mode;
    }
    EXPECT_EQ(animator->GetInteger("Mode"), 0);
    LogCapture log;
    // Speed was declared as a float, so the bool setter finds no match and logs the name it was
    // given.
    animator->SetBool("Speed", true);
    EXPECT_TRUE(log.Contains("SetBool: no bool parameter 'Speed'"));
}

TEST_F(AnimatorTest, SpeedPauseDisableAndPlay) {
    Animator* animator = Make(R"({"states": [{"name": "A", "clip": {"length": 10}},
                                             {"name": "B", "clip": {"length": 10}}]})");
    animator->speed = 2.0f;
    world.Step(60);
    // At speed 2 one second of frames plays 2 s of a 10 s clip: 0.2.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.2f, 0.01f);
    world.GetTime().SetTimeScale(0.0f);
    world.Step(60);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.2f, 0.01f)
        << "time scale 0 holds it";
    world.GetTime().SetTimeScale(1.0f);
    animator->SetEnabled(false);
    world.Step(60);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.2f, 0.01f)
        << "switched off, it holds";

    animator->SetEnabled(true);  // starts over...
    animator->Play("B");         // ...in B, as asked
    // Cleared after Play, so the "enter B" expected below must come from the next frame and not
    // from the call itself. The list also shows that A is not entered on the way.
    lines.clear();
    world.Step(1);
    EXPECT_EQ(lines, (std::vector<std::string>{"enter B", "update B"}));
    animator->Play("B");  // already playing: goes on
    world.Step(30);
    // The frame that entered B counts too: 31 frames at double speed are about 1.03 s of 10.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 31 * 2.0f / 60 / 10, 0.01f);
    // Play can be reached by name with a text argument as well, so a message sent to the object
    // changes the state like a direct call.
    actor->SendMessage("Play", std::string("A"));
    world.Step(1);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().name, "A");
}

TEST_F(AnimatorTest, ControllerFilesAndBadControllersAreReported) {
    struct Bad {
        const char* json;
        const char* says;
    };
    // Each expected message starts with the path of the faulty value inside the controller,
    // counted from 0: /transitions/0/when/0 is the first condition of the first transition.
    const Bad bad[] = {
        {R"({"states": []})", "/states: a controller needs a list of states"},
        {R"({"states": [{"name": "A", "clip": "Nope"}]})", "/states/0/clip: no clip named 'Nope'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
         "/transitions/0/to: no state named 'B'"},
        {R"({"parameters": {"Go": "trigger"}, "states": [{"name": "A"}],
             "transitions": [{"from": "A", "to": "A", "when": [["Go", ">", 1]]}]})",
         "/transitions/0/when/0: 'Go' is a bool or trigger: test it"},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "colour", "keys": [[0, 1]]}]}}]})",
         "/states/0/clip/tracks/0/property: unknown property 'colour'"},
        {R"({"states": [{"name": "A", "clip": {"length": 1, "tracks": [{"property": "position", "keys": [[0, 1]]}]}}]})",
         "/states/0/clip/tracks/0/keys/0/1: expected [x, y, z]"},
    };
    for (const Bad& b : bad) {
        std::string error;
        EXPECT_EQ(AnimatorController::Parse(nlohmann::json::parse(b.json), error), nullptr) << b.json;
        EXPECT_NE(error.find(b.says), std::string::npos) << "said: " << error;
    }

    // A controller in a content file, named from a scene; a track whose target is missing is reported once.
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    fs::path dir = fs::temp_directory_path() / ("tiptoe-anim-" + std::to_string(::getpid()));
    fs::create_directories(dir / "anim");
    std::ofstream(dir / "anim" / "door.json") << R"({"states": [{"name": "Open", "clip": {"length": 1,
        "tracks": [{"path": "Hinge", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
                   {"path": "Ghost", "property": "active", "keys": [[0, 0]]}],
        "events": [{"time": 1, "function": "Step"}]}}]})";
    // Paths in scenes are relative to the content root, so "anim/door.json" is found only once the
    // root points at the temporary folder.
    world.Scenes().Prefabs().SetContentRoot(dir);
    std::string error;
    auto doc = ParseScene("house.json", R"({"name": "h", "objects": [{"name": "Door",
        "components": [{"type": "Puppet"}, {"type": "Animator", "fields": {"controller": "anim/door.json"}}],
        "children": [{"name": "Hinge"}]},
        {"name": "Broken", "components": [{"type": "Animator", "fields": {"controller": {"states": [{"name": "A", "clip": "X"}]}}}]}]})",
                          error);
    ASSERT_TRUE(doc) << error;
    std::vector<std::string> errors;
    // One bad component is enough to make the whole load fail, although Door itself is sound.
    EXPECT_FALSE(world.Scenes().LoadNow(*doc, errors)) << "the inline controller is broken";
    ASSERT_FALSE(errors.empty());
    // For a controller written inside a scene, the message joins the scene's file name, the path
    // to the field and the path within the controller.
    EXPECT_NE(errors[0].find(
                  "house.json: /objects/1/components/0/fields/controller/states/0/clip: no clip named 'X'"),
              std::string::npos)
        << errors[0];

    // The document is held as const. Dumping and parsing it makes a separate copy, created
    // non-const, so the cast that follows may change it: "Broken" is taken out, and Door is left
    // to load.
    doc->json = std::make_shared<nlohmann::json>(nlohmann::json::parse(doc->json->dump()));
    (*std::const_pointer_cast<nlohmann::json>(doc->json))["objects"].erase(1);
    errors.clear();
    // Opened before the load, so the warning about the missing target is caught whenever it is
    // written.
    LogCapture log;
    ASSERT_TRUE(world.Scenes().LoadNow(*doc, errors)) << errors[0];
    // 70 frames are about 1.17 s, which takes the 1 s clip past its end. The hinge must hold its
    // last key, and the event at the very end must have fired once.
    world.Step(70);
    GameObject* door = world.Find("Door");
    EXPECT_NEAR(door->Find("Hinge")->GetTransform().LocalEulerAngles().y, 90.0f, 0.01f);
    EXPECT_EQ(door->GetComponent<Puppet>()->steps, 1);
    // Tracks count from 0, so track 1 is the second. Its missing target does not stop the Hinge
    // track beside it.
    EXPECT_TRUE(log.Contains("Animator on 'Door': clip 'Open' track 1: no object 'Ghost' below it"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tiptoe

namespace tiptoe {
namespace {

// Two states that drive the same child: each entry must put back its own pose, even when the value
// is the one that state wrote the last time it played.
TEST_F(AnimatorTest, EnteringAStateAgainRewritesWhatAnotherStateChanged) {
    GameObject* panel = world.CreateObject("Panel", actor);
    // Closed has no clip and leaves the panel alone. Open and Close both write its active flag and
    // scale, and end on opposite values.
    Animator* animator = Make(R"({"states": [{"name": "Closed"},
        {"name": "Open", "clip": {"length": 0.2, "tracks": [
          {"path": "Panel", "property": "active", "keys": [[0, true]]},
          {"path": "Panel", "property": "scale", "keys": [[0, [1, 0, 1]], [0.2, [1, 1, 1]]]}]}},
        {"name": "Close", "clip": {"length": 0.2, "tracks": [
          {"path": "Panel", "property": "scale", "keys": [[0, [1, 1, 1]], [0.2, [1, 0, 1]]]},
          {"path": "Panel", "property": "active", "keys": [[0, true], [0.2, false]]}]}}]})");
    world.Step(2);
    // The second round is the one that matters. Open writes active = true, the value it wrote last
    // time, but Close has since turned the panel off. Skipping the write because Open's own value
    // had not changed would leave the panel hidden.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        animator->Play("Open");
        // Half a second, well past the 0.2 s clip, so the checks read the held end values.
        world.Step(30);
        EXPECT_TRUE(panel->ActiveSelf());
        EXPECT_FLOAT_EQ(panel->GetTransform().LocalScale().y, 1.0f);
        animator->Play("Close");
        world.Step(30);
        EXPECT_FALSE(panel->ActiveSelf());
        EXPECT_FLOAT_EQ(panel->GetTransform().LocalScale().y, 0.0f);
    }
}

}  // namespace
}  // namespace tiptoe
