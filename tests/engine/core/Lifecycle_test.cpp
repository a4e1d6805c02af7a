// Order of life-cycle calls, activation cascades, destruction and calls by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace tiptoe {
namespace {

// Shared by every component in these tests, in the order their hooks ran. It outlives a single
// test, so the fixture clears it in SetUp; tests also clear it midway to look at one stage alone.
std::vector<std::string> journal;

// Writes its label and the hook's name to the journal for each life-cycle call, so a test can
// compare the whole order of calls as one list of strings.
class Recorder : public Component {
public:
    explicit Recorder(std::string name = "r") : label(std::move(name)) {}
    std::string label;
    void Awake() override { journal.push_back(label + ".Awake"); }
    void OnEnable() override { journal.push_back(label + ".OnEnable"); }
    void Start() override { journal.push_back(label + ".Start"); }
    void FixedUpdate() override { journal.push_back(label + ".FixedUpdate"); }
    void Update() override { journal.push_back(label + ".Update"); }
    void LateUpdate() override { journal.push_back(label + ".LateUpdate"); }
    void OnDisable() override { journal.push_back(label + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(label + ".OnDestroy"); }
};

// Overrides no hook, so the World has no reason to put it on its update list.
class Quiet : public Component {};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    Recorder* Add(GameObject* o, const std::string& label) { return o->AddComponent<Recorder>(label); }
    // The journal without physics steps, for tests about frames (1/60 s frames step physics unevenly).
    static std::vector<std::string> FrameJournal() {
        std::vector<std::string> out;
        for (auto& e : journal)
            if (e.find("FixedUpdate") == std::string::npos) out.push_back(e);
        return out;
    }
    World world;
};

TEST_F(LifecycleTest, OneFrameRunsHooksInEngineOrder) {
    GameObject* o = world.CreateObject("o");
    Add(o, "a");  // added to an active object: Awake and OnEnable happen inside AddComponent
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    journal.clear();
    world.Frame(0.02f);  // exactly one physics step
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    journal.clear();
    // The 0.02 s frame before this left no remainder, so 0.01 s cannot fill a step. Start is
    // missing too, as it runs once in a component's life.
    world.Frame(0.01f);  // half a step: no FixedUpdate
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectIsNotCreatedUntilActivated) {
    GameObject* parent = world.CreateObject("parent");
    parent->SetActive(false);
    // The child's own switch is on; it is inactive only through its parent, which is enough to
    // hold back even Awake.
    GameObject* child = world.CreateObject("child", parent);
    Add(child, "c");
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());

    parent->SetActive(true);
    // Awake and OnEnable run inside SetActive itself, while Start waits for the next frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    journal.clear();
    world.Frame(1 / 60.0f);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "c.Start");
}

TEST_F(LifecycleTest, TreeActivationCreatesAllBeforeEnablingAny) {
    GameObject* root = world.CreateObject("root");
    root->SetActive(false);
    Add(root, "p");
    Add(world.CreateObject("kid", root), "k");
    root->SetActive(true);
    // Every Awake in the tree comes before the first OnEnable, so an OnEnable may rely on other
    // components in the tree having been through Awake.
    EXPECT_EQ(journal, (std::vector<std::string>{"p.Awake", "k.Awake", "p.OnEnable", "k.OnEnable"}));
}

TEST_F(LifecycleTest, DeactivatingCascadesAndReactivatingDoesNotRestart) {
    GameObject* root = world.CreateObject("root");
    GameObject* child = world.CreateObject("child", root);
    Add(child, "c");
    world.Frame(1 / 60.0f);
    journal.clear();

    root->SetActive(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.OnDisable"}));
    // Switching off the parent leaves the child's own switch alone, which is why the child comes
    // back by itself when the parent does.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    world.Frame(1 / 60.0f);
    EXPECT_EQ(journal.size(), 1u);  // nothing ticks while off

    journal.clear();
    root->SetActive(true);
    world.Frame(1 / 60.0f);
    EXPECT_EQ(FrameJournal(), (std::vector<std::string>{"c.OnEnable", "c.Update", "c.LateUpdate"}));  // no second Awake or Start
}

TEST_F(LifecycleTest, DisabledComponentGetsAwakeButNoStartUntilEnabled) {
    GameObject* o = world.CreateObject("o");
    // The object is off while the component is added; otherwise OnEnable would already have run
    // before SetEnabled could turn it off.
    o->SetActive(false);
    Recorder* r = Add(o, "d");
    r->SetEnabled(false);
    o->SetActive(true);
    world.Frame(1 / 60.0f);
    // Awake follows the object's activation, while OnEnable and Start follow the component's own
    // switch.
    EXPECT_EQ(journal, (std::vector<std::string>{"d.Awake"}));
    journal.clear();
    r->SetEnabled(true);
    world.Frame(1 / 60.0f);
    EXPECT_EQ(FrameJournal(), (std::vector<std::string>{"d.OnEnable", "d.Start", "d.Update", "d.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyHappensAtEndOfFrameChildrenFirst) {
    GameObject* root = world.CreateObject("root");
    Add(root, "p");
    Add(world.CreateObject("kid", root), "k");
    world.Frame(1 / 60.0f);
    journal.clear();
    // The reference tests false once its object is gone, so it can be checked after the frame,
    // when the raw pointer must no longer be used.
    Ref<GameObject> ref(root);
    world.Destroy(root);
    EXPECT_TRUE(ref);  // still there until the frame ends
    world.Frame(1 / 60.0f);
    EXPECT_FALSE(ref);
    // The frame still ran for them, then both were disabled and destroyed, the child first.
    std::vector<std::string> tail(journal.end() - 4, journal.end());
    // The two passes run in opposite directions: disabling goes from parent to child, destroying
    // from child to parent. A child's OnDestroy therefore still finds its parent.
    EXPECT_EQ(tail, (std::vector<std::string>{"p.OnDisable", "k.OnDisable", "k.OnDestroy", "p.OnDestroy"}));
    EXPECT_EQ(world.Find("root"), nullptr);
}

// A component whose OnDestroy leaves something behind, as a game object may on its way out.
class Spawner : public Component {
public:
    void OnDestroy() override {
        journal.push_back("spawner.OnDestroy");
        // The new object is active, so its recorder gets Awake and OnEnable at once, in the middle
        // of the teardown.
        GetWorld().CreateObject("left behind")->AddComponent<Recorder>("late");
    }
};

TEST_F(LifecycleTest, TearingDownManyRootsDisablesAllThenDestroysAllAndLeavesNothing) {
    for (const char* name : {"a", "b", "c"}) Add(world.CreateObject(name), name);
    GameObject* keeper = world.CreateObject("keeper");
    Add(keeper, "k");
    // Marks the keeper to survive UnloadScene. Clear, further down, takes it all the same.
    world.DontDestroyOnLoad(keeper);
    journal.clear();
    // Unloaded before their first frame: the queued Starts go with them.
    world.UnloadScene();
    // All three roots are disabled before the first is destroyed, so no OnDestroy runs while
    // another of these recorders is still enabled.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.OnDisable", "b.OnDisable", "c.OnDisable", "a.OnDestroy",
                                                 "b.OnDestroy", "c.OnDestroy"}));
    ASSERT_EQ(world.Roots().size(), 1u);
    EXPECT_EQ(world.Roots()[0].get(), keeper);
    journal.clear();
    world.Frame(1 / 60.0f);
    // The keeper's queued Start survived the unload and runs now. The Starts of a, b and c do not,
    // though they were queued too.
    EXPECT_EQ(FrameJournal(), (std::vector<std::string>{"k.Start", "k.Update", "k.LateUpdate"}));

    world.CreateObject("spawner")->AddComponent<Spawner>();
    journal.clear();
    world.Clear();
    EXPECT_TRUE(world.Roots().empty()) << "what OnDestroy made is cleared too";
    // The late recorder is made while Clear is running and must pass through OnDisable and
    // OnDestroy as well. It gets no Start, because no frame runs in between. The spawner adds a
    // single line, as it records only OnDestroy.
    EXPECT_EQ(journal, (std::vector<std::string>{"k.OnDisable", "k.OnDestroy", "spawner.OnDestroy", "late.Awake",
                                                 "late.OnEnable", "late.OnDisable", "late.OnDestroy"}));
}

TEST_F(LifecycleTest, OnlyTypesWithUpdateAreTicked) {
    GameObject* o = world.CreateObject("o");
    o->AddComponent<Quiet>();
    o->AddComponent<Quiet>();
    Add(o, "a");
    world.Frame(1 / 60.0f);
    // Three components sit on the object, but the two Quiet ones have no Update and must not be
    // counted.
    EXPECT_EQ(world.UpdateCount(), 1u);
}

// Components of one type that sit together on the world's lists are called as a run; what a hook does
// to the lists during its run must still be seen, and each component must get its own type's hook.
class Marcher : public Component {
public:
    explicit Marcher(std::string name) : label(std::move(name)) {}
    std::string label;
    Component* disableNext = nullptr;  // disabled from this one's Update
    Component* enableNext = nullptr;   // enabled (back on the list, at its end) from this one's Update
    void Update() override {
        journal.push_back(label);
        if (disableNext) disableNext->SetEnabled(false);
        if (enableNext) enableNext->SetEnabled(true);
        // Both requests are cleared after use, so each edit happens in one frame only.
        disableNext = enableNext = nullptr;
    }
};
// Has its own Update, marked by the exclamation mark. If it were called as part of a run of plain
// Marchers, the mark would be missing from the journal.
class LoudMarcher : public Marcher {
public:
    using Marcher::Marcher;
    void Update() override { journal.push_back(label + "!"); }
};
// A type of its own that shares Marcher's hook: it must still be called, and in its own place in
// the list.
class SameMarcher : public Marcher {  // inherits Marcher's Update
public:
    using Marcher::Marcher;
};

TEST_F(LifecycleTest, HooksRunInListOrderWhateverTheTypesAndSeeEditsMadeDuringTheFrame) {
    GameObject* o = world.CreateObject("o");
    Marcher* a = o->AddComponent<Marcher>("a");
    Marcher* b = o->AddComponent<Marcher>("b");
    o->AddComponent<LoudMarcher>("c");
    Marcher* d = o->AddComponent<Marcher>("d");
    o->AddComponent<SameMarcher>("e");
    Marcher* f = o->AddComponent<Marcher>("f");
    o->AddComponent<Recorder>("g");
    world.Frame(1 / 60.0f);
    EXPECT_EQ(FrameJournal(), (std::vector<std::string>{"g.Awake", "g.OnEnable", "g.Start", "a", "b", "c!", "d", "e",
                                                        "f", "g.Update", "g.LateUpdate"}));

    // Takes f off the list and runs a frame before the edits, so that enabling it later really
    // adds it anew.
    f->SetEnabled(false);
    world.Frame(1 / 60.0f);
    journal.clear();
    a->disableNext = b;  // b's place in the run empties before the run reaches it
    // d switches itself off during its own Update. Its label is already written by then, so it
    // still appears for this frame, and e after it must not be skipped.
    d->disableNext = d;
    d->enableNext = f;   // f joins at the end of the list and still runs this frame
    world.Frame(1 / 60.0f);
    // f now comes after g, although it was added to the object before it: being enabled again puts
    // a component at the end of the list. b is missing because a switched it off before its turn.
    EXPECT_EQ(FrameJournal(), (std::vector<std::string>{"a", "c!", "d", "e", "g.Update", "f", "g.LateUpdate"}));
}

TEST_F(LifecycleTest, TimeScaleZeroHoldsPhysicsStepsButNotFrames) {
    Add(world.CreateObject("o"), "a");
    world.GetTime().SetTimeScale(0.0f);
    // Half a second of real time would be 25 physics steps at normal speed; at scale zero it must
    // give none, yet Update still runs once in each of the ten frames.
    world.Step(10, 0.05f);
    int fixed = 0, updates = 0;
    for (auto& e : journal) {
        fixed += e == "a.FixedUpdate";
        updates += e == "a.Update";
    }
    EXPECT_EQ(fixed, 0);
    EXPECT_EQ(updates, 10);

    // At a quarter speed, 0.08 s of real time makes exactly one 0.02 s step.
    journal.clear();
    world.GetTime().SetTimeScale(0.25f);
    world.Step(4, 0.02f);
    fixed = 0;
    for (auto& e : journal) fixed += e == "a.FixedUpdate";
    EXPECT_EQ(fixed, 1);
}

TEST_F(LifecycleTest, AFrameRunsAtMostItsShareOfPhysicsStepsAndGameTimeFallsBehind) {
    Add(world.CreateObject("o"), "a");
    // Runs one frame of the given real length and returns how many physics steps it made. It
    // empties the journal first, so earlier frames are not counted.
    auto stepsOf = [&](float realDelta) {
        journal.clear();
        world.Frame(realDelta);
        int fixed = 0;
        for (auto& e : journal) fixed += e == "a.FixedUpdate";
        return fixed;
    };
    // Fast-forward at 100 times: one 1/60 s frame would be 1.67 game seconds, 83 steps.
    world.GetTime().SetTimeScale(100.0f);
    const double before = world.GetTime().TimeSinceStart();
    // The most steps that fit in the longest frame allowed, plus one for a part step left over
    // from the frame before.
    const int limit = static_cast<int>(world.GetTime().MaximumDeltaTime() / world.GetTime().FixedDeltaTime()) + 1;
    for (int frame = 0; frame < 5; ++frame) EXPECT_LE(stepsOf(1.0f / 60.0f), limit) << "frame " << frame;
    // All five frames ask for more than the maximum, so each moves game time on by exactly that
    // maximum.
    EXPECT_NEAR(world.GetTime().TimeSinceStart() - before, 5 * world.GetTime().MaximumDeltaTime(), 1e-4)
        << "game time falls behind instead of piling up steps";
    // A slow frame at normal speed is cut the same way.
    world.GetTime().SetTimeScale(1.0f);
    // Five seconds would be 250 steps of 0.02 s without the limit.
    EXPECT_LE(stepsOf(5.0f), limit);
    EXPECT_EQ(stepsOf(0.02f), 1) << "no debt is carried into the next frame";
}

TEST_F(LifecycleTest, AMessageNobodyHearsIsWarnedOncePerNameAndObject) {
    class Lamp : public Component {
    public:
        int lit = 0;
        void Light() { ++lit; }
        // Makes the method callable by name; SendMessage and BroadcastMessage find it under this
        // string.
        static void Register(TypeBuilder<Lamp>& type) { type.Operation("Light", &Lamp::Light); }
    };
    TypeRegistry::Global().Register<Lamp>("LifecycleLamp");
    GameObject* room = world.CreateObject("Room");
    GameObject* lamp = room->CreateChild("Lamp");
    lamp->AddComponent<Lamp>();
    LogCapture log;
    // SendMessage asks only the object's own components, and the lamp sits on a child, so nobody
    // hears it. The repeat checks that the same name on the same object is not warned about twice.
    EXPECT_EQ(room->SendMessage("Light"), 0);
    EXPECT_EQ(room->SendMessage("Light"), 0);
    EXPECT_EQ(room->BroadcastMessage("Light"), 1) << "heard below: no warning";
    // A misspelt name. The warning gives the object's full path, and the same name sent to Room
    // next is warned about separately.
    EXPECT_EQ(lamp->SendMessage("Lite"), 0);
    EXPECT_EQ(room->BroadcastMessage("Lite"), 0);
    const std::string text = log.Text();
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("SendMessage 'Light' to 'Room' reached no component"), 1u) << text;
    EXPECT_EQ(count("SendMessage 'Lite' to 'Room/Lamp' reached no component"), 1u) << text;
    EXPECT_EQ(count("BroadcastMessage 'Lite' to 'Room' reached no component"), 1u) << text;
    // Four calls went unheard, but one was a repeat, so three warnings are left. The total also
    // rules out a warning for the broadcast that was heard.
    EXPECT_EQ(count("reached no component"), 3u) << text;
}

}  // namespace
}  // namespace tiptoe

namespace tiptoe {
namespace {
// Kept for the one test below. The global registry outlives a test, so using or registering this
// type anywhere earlier would spoil the order that test depends on.
class MadeInCodeFirst : public Component {};

// Services and states are each World's own, found by type, whatever other Worlds hold.
TEST(WorldServices, EachWorldFindsOnlyWhatWasGivenToIt) {
    struct Store {
        int n = 0;
    };
    struct Sink {};
    struct Counter {
        int value = 0;
    };
    World first, second;
    EXPECT_EQ(first.Get<Store>(), nullptr) << "nothing given yet";
    Store store;
    first.Provide(&store);
    EXPECT_EQ(first.Get<Store>(), &store);
    EXPECT_EQ(second.Get<Store>(), nullptr) << "given to the other World";
    EXPECT_EQ(first.Get<Sink>(), nullptr) << "another type";
    Sink sink;
    // Gives the second World a type the first has never seen; the first must still find its own
    // Store afterwards.
    second.Provide(&sink);
    EXPECT_EQ(second.Get<Sink>(), &sink);
    EXPECT_EQ(first.Get<Store>(), &store) << "still there after the other World grew";
    // The type is written out because a null pointer gives the compiler nothing to deduce it from.
    first.Provide<Store>(nullptr);
    EXPECT_EQ(first.Get<Store>(), nullptr) << "taken back";

    // State makes the object on first use and returns a reference to it, so the 3 written here is
    // found again by the next call.
    first.State<Counter>().value = 3;
    EXPECT_EQ(first.State<Counter>().value, 3) << "the same state on the second call";
    EXPECT_EQ(second.State<Counter>().value, 0) << "a state of its own";
}

TEST(TypeRegistry, ATypeUsedInCodeBeforeRegistrationGetsItsSceneName) {
    World world;
    // Adding the component makes the registry meet the type before it has a scene name.
    world.CreateObject("o")->AddComponent<MadeInCodeFirst>();
    const TypeInfo& info = TypeRegistry::Global().Register<MadeInCodeFirst>("MadeInCodeFirst");
    EXPECT_EQ(info.name, "MadeInCodeFirst");
    // The lookup by name must give the very entry that Register returned, not a second one for the
    // same type.
    EXPECT_EQ(TypeRegistry::Global().Find("MadeInCodeFirst"), &info);
}
}  // namespace
}  // namespace tiptoe
