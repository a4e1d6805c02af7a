// Scene files: building, references, prefabs, copies, event hooks, and the errors a level designer sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/EventHook.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace tiptoe {
namespace {

// Loads scene and prefab texts into a World and checks the objects, references and hooks that come
// out, or the error and the untouched old scene when loading fails. Door is the component under
// test: its registered fields and operations are what the JSON names, and its counters show which
// hook calls arrived. The SceneTest fixture gives a test its own World and temporary folder;
// prefab files are written there first, then Load parses a text and builds it into the same World.
// Later tests cover copies, asynchronous loads, delayed calls and messages.
enum class Mood { Calm, Angry };
}  // namespace
// An explicit specialisation must stand in a namespace that encloses its template, so the unnamed
// namespace is closed before this and opened again after it. The order of names follows the
// enumerators: a number in a scene is accepted from 0 to 1, and 2 is an error.
template <>
struct EnumNames<Mood> {
    static constexpr std::array names{"Calm", "Angry"};
};
namespace {

// Carries one field for each kind of value the tests load: number, flag, text, enum, object
// reference, component reference, list and hook. The members that record what happened (opened,
// lastText, lastObject) are not registered as fields, so a scene text cannot preset them.
class Door : public Component {
public:
    float openAngle = 0.0f;
    // Raised by one in Open and by the argument in Add, so one number shows both kinds of call: 11
    // can mean one Open and an Add of 10.
    int opened = 0;
    bool locked = false;
    std::string label;
    Mood mood = Mood::Calm;
    Ref<GameObject> partner;
    Ref<Door> other;
    std::vector<int> codes;
    EventHook onOpened;
    std::string lastText;
    GameObject* lastObject = nullptr;

    // The strings here are the names scene texts must use, and the candidates for hints such as
    // 'openAngle' for 'openAngel'. Renaming one breaks the JSON and the expected messages below,
    // even when the C++ member keeps its name.
    static void Register(TypeBuilder<Door>& t) {
        t.Field("openAngle", &Door::openAngle);
        t.Field("locked", &Door::locked);
        t.Field("label", &Door::label);
        t.Field("mood", &Door::mood);
        t.Field("partner", &Door::partner);
        t.Field("other", &Door::other);
        t.Field("codes", &Door::codes);
        t.Field("onOpened", &Door::onOpened);
        t.Operation("Open", &Door::Open);
        t.Operation("SetLocked", &Door::SetLocked);
        t.Operation("Say", &Door::Say);
        t.Operation("Remember", &Door::Remember);
        t.Operation("Add", &Door::Add);
    }
    // Counts before firing the hook, so a call that arrives from inside the hook adds to a number
    // that already includes the outer call. The test with the circular hook relies on this to
    // count repeats.
    void Open() {
        ++opened;
        onOpened.Invoke();
    }
    void SetLocked(bool l) { locked = l; }
    void Say(std::string text) { lastText = std::move(text); }
    // Keeps a plain pointer with no ownership; the tests just compare it with the object they
    // expect.
    void Remember(GameObject* o) { lastObject = o; }
    void Add(int n) { opened += n; }
};

// googletest builds a new fixture for each test, so no objects carry over between tests. Within
// one test, repeated Load calls act on the same World, which is how the tests see what a failed or
// later load does to the scene before it.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is global while the fixture is not, so this registration runs again for
        // each test in the process.
        TypeRegistry::Global().Register<Door>("Door");
        // Process id and test name keep tests that run in parallel out of each other's folders.
        // The name of a parameterised test contains a slash, as in ".../0", which is why
        // create_directories has to make more than one level.
        dir = std::filesystem::temp_directory_path() / ("tiptoe-scene-" + std::to_string(::getpid()) + "-" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "prefabs");
        // Prefab paths in the texts, such as "prefabs/pair.json", are relative to this root. The
        // scene list has a root of its own, set in the asynchronous test.
        world.Scenes().Prefabs().SetContentRoot(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and the
    // next Load can read it. The folder must exist already, since a stream does not create one.
    void WriteFile(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    // Fails in two ways that end up in the same list: a text that does not parse gives one error,
    // while a parsed scene that cannot be built lets LoadNow fill the list. The list is cleared
    // first, so AllErrors speaks of the latest load alone. "test.json" is a label for messages;
    // the text comes from the argument.
    bool Load(const std::string& text) {
        errors.clear();
        std::string error;
        auto doc = ParseScene("test.json", text, error);
        if (!doc) {
            errors.push_back(error);
            return false;
        }
        return world.Scenes().LoadNow(*doc, errors);
    }
    std::string AllErrors() const {
        std::string s;
        for (auto& e : errors) s += e + "\n";
        return s;
    }

    World world;
    std::vector<std::string> errors;
    std::filesystem::path dir;
};

// Front refers to House/Back, which comes later in the text, so references can be settled only
// once the objects exist.
TEST_F(SceneTest, BuildsObjectsFieldsAndReferences) {
    ASSERT_TRUE(Load(R"({"name": "t", "objects": [
        {"name": "House", "tag": "Home", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0], "children": [
            {"name": "Front", "components": [{"type": "Door", "fields": {
                "openAngle": 90, "locked": true, "label": "front", "mood": "Angry", "codes": [1, 2, 3],
                "partner": "House/Back", "other": "House/Back"}}]},
            {"name": "Back", "active": false, "components": [{"type": "Door"}]}
        ]}]})"))
        << AllErrors();
    GameObject* front = world.Find("House/Front");
    ASSERT_NE(front, nullptr);
    auto* door = front->GetComponent<Door>();
    ASSERT_NE(door, nullptr);
    EXPECT_FLOAT_EQ(door->openAngle, 90.0f);
    EXPECT_TRUE(door->locked);
    EXPECT_EQ(door->label, "front");
    EXPECT_EQ(door->mood, Mood::Angry);
    EXPECT_EQ(door->codes, (std::vector<int>{1, 2, 3}));
    // Back is inactive, so this also relies on Find returning inactive objects.
    GameObject* back = world.Find("House/Back");
    EXPECT_EQ(door->partner, back);
    // A component reference is written as the path of an object; the type of the field picks the
    // Door on it.
    EXPECT_EQ(door->other, back->GetComponent<Door>());
    EXPECT_FALSE(back->ActiveInHierarchy());
    EXPECT_EQ(world.Find("House")->Layer(), 3);
    // Front has no position of its own and sits at House's origin. House's turn by 90 degrees
    // therefore does not move it, and its world position is House's (1, 2, 3).
    Vec3 p = front->GetTransform().Position();
    EXPECT_NEAR(p.x, 1.0f, 1e-5);
    EXPECT_NEAR(p.z, 3.0f, 1e-5);
    EXPECT_NEAR(world.Find("House")->GetTransform().EulerAngles().y, 90.0f, 1e-3);
}

// The five bound calls pass a bool, a text, an object path, a number, and a bool to the GameObject
// itself instead of a component. Three of them name no component, so the operation has to be found
// on the target.
TEST_F(SceneTest, HooksCallBoundOperationsWithTheirArguments) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "A", "components": [{"type": "Door", "fields": {"onOpened": [
            {"target": "B", "component": "Door", "op": "SetLocked", "arg": true},
            {"target": "B", "op": "Say", "arg": "hello"},
            {"target": "B", "op": "Remember", "arg": "A"},
            {"target": "B", "op": "Add", "arg": 5},
            {"target": "C", "component": "GameObject", "op": "SetActive", "arg": false}]}}]},
        {"name": "B", "components": [{"type": "Door"}]},
        {"name": "C"}]})"))
        << AllErrors();
    auto* a = world.Find("A")->GetComponent<Door>();
    auto* b = world.Find("B")->GetComponent<Door>();
    int listened = 0;
    Subscription listener = a->onOpened.Connect([&] { ++listened; });
    a->Open();
    EXPECT_TRUE(b->locked);
    EXPECT_EQ(b->lastText, "hello");
    EXPECT_EQ(b->lastObject, world.Find("A"));
    EXPECT_EQ(b->opened, 5);
    EXPECT_FALSE(world.Find("C")->ActiveSelf());
    EXPECT_EQ(listened, 1);

    listener.Reset();  // the run-time listener goes, the bound calls stay
    // The second Open repeats the bound Add of 5, taking B from 5 to 10, while the listener's
    // count stays at 1.
    a->Open();
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(b->opened, 10);
}

TEST_F(SceneTest, AHookThatLeadsBackToItselfRunsOnceAndSaysSo) {
    // Each Open fires onOpened; X's hook opens X again, Y's hook opens X, X's opens Y...
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "X", "components": [{"type": "Door", "fields": {"onOpened": [
            {"target": "X", "op": "Open"}, {"target": "Y", "op": "Open"}, {"target": "Y", "op": "Add", "arg": 10}]}}]},
        {"name": "Y", "components": [{"type": "Door", "fields": {"onOpened": [{"target": "X", "op": "Open"}]}}]}]})"))
        << AllErrors();
    // Created before Open, so that the lines written during the call are captured.
    LogCapture log;
    auto* x = world.Find("X")->GetComponent<Door>();
    auto* y = world.Find("Y")->GetComponent<Door>();
    x->Open();
    // The outer Open makes x 1 and starts X's hook. Its first entry opens X again (2), but the
    // hook is already running and does not start anew. Its second entry opens Y (y is 1), whose
    // hook opens X (3), again without restarting X's hook. The third entry then adds 10, so y is
    // 11.
    EXPECT_EQ(x->opened, 3) << "the call, its repeat from X's own hook and the one through Y";
    EXPECT_EQ(y->opened, 11) << "the rest of the hook still runs";
    // X's hook is entered again twice, during its call to X and during its call to Y. The messages
    // name those two calls, which is why Y appears although Y's own hook ran once.
    EXPECT_TRUE(log.Contains("event hook: Door.Open on 'X' leads back to the hook that called it")) << log.Text();
    EXPECT_TRUE(log.Contains("event hook: Door.Open on 'Y' leads back to the hook that called it")) << log.Text();
    x->Open();
    // Another three Opens on X, from 3 to 6: the running mark was taken off when the first call
    // returned.
    EXPECT_EQ(x->opened, 6) << "the hook works again once it has returned";
}

// Holds plain pointers and copies no text, so a text built at run time has to live at namespace
// scope, as kDeepScene does.
struct BadScene {
    const char* what;
    const char* text;
    const char* expected;  // must appear in the error, with the file name
};

// Deep enough that writing the value into a message ran out of stack.
const std::string kDeepScene = R"({"objects": [{"name": "X", "components": [{"type": "Door", "fields": {"label": )" +
                               std::string(100000, '[') + std::string(100000, ']') + "}}]}]}";

// SceneTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class SceneErrorTest : public SceneTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneErrorTest, NamesTheFileAndThePlaceAndBuildsNothing) {
    // Gives the bad load something to lose: without a scene in place, the later check for "Keep"
    // would have no meaning.
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Keep"}]})"));
    EXPECT_FALSE(Load(GetParam().text)) << GetParam().what;
    std::string all = AllErrors();
    // Checked apart from the expected text because many cases list just the place or the message,
    // without the file name.
    EXPECT_NE(all.find("test.json"), std::string::npos) << all;
    EXPECT_NE(all.find(GetParam().expected), std::string::npos) << all;
    EXPECT_NE(world.Find("Keep"), nullptr) << "the scene that was there must stay";
    // The texts below all contain an object named X, so finding it would mean that part of a
    // rejected scene was built.
    EXPECT_EQ(world.Find("X"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrorTest,
    ::testing::Values(
        BadScene{"json", R"({"objects": [ {"name": "X",, } ]})", "test.json:1:"},
        BadScene{"type", R"({"objects": [{"name": "X", "components": [{"type": "Dor"}]}]})",
                 "/objects/0/components/0/type: unknown component type 'Dor' (did you mean 'Door'?)"},
        BadScene{"field", R"({"objects": [{"name": "X", "components": [{"type": "Door", "fields": {"openAngel": 1}}]}]})",
                 "/objects/0/components/0/fields/openAngel: Door has no field 'openAngel' (did you mean 'openAngle'?)"},
        BadScene{"value", R"({"objects": [{"name": "X", "components": [{"type": "Door", "fields": {"locked": "yes"}}]}]})",
                 "/objects/0/components/0/fields/locked: expected true or false"},
        BadScene{"path", R"({"objects": [{"name": "X", "components": [{"type": "Door", "fields": {"partner": "Nowhere"}}]}]})",
                 "no object at path 'Nowhere'"},
        BadScene{"hook op", R"({"objects": [{"name": "X", "components": [{"type": "Door", "fields": {"onOpened": [
                    {"target": "X", "component": "Door", "op": "Opne"}]}}]}]})",
                 "/objects/0/components/0/fields/onOpened/0/op: no operation 'Opne' on Door (did you mean 'Open'?)"},
        BadScene{"hook arg", R"({"objects": [{"name": "X", "components": [{"type": "Door", "fields": {"onOpened": [
                    {"target": "X", "op": "SetLocked", "arg": 3}]}}]}]})",
                 "/onOpened/0/arg: operation 'SetLocked' takes a bool, given 3"},
        BadScene{"hook component", R"({"objects": [{"name": "X", "components": [{"type": "Door", "fields": {"onOpened": [
                    {"target": "Y", "component": "Door", "op": "Open"}]}}]}, {"name": "Y"}]})",
                 "object 'Y' has no Door component"},
        BadScene{"hook target", R"({"objects": [{"name": "X", "components": [{"type": "Door", "fields": {"onOpened": [
                    {"target": "Ghost", "op": "Open"}]}}]}]})",
                 "/onOpened/0/target: no object at path 'Ghost'"},
        BadScene{"key", R"({"objects": [{"name": "X", "positon": [0, 0, 0]}]})",
                 "unknown key 'positon' (did you mean 'position'?)"},
        BadScene{"prefab", R"({"objects": [{"name": "X", "prefab": "prefabs/missing.json"}]})",
                 "prefab 'prefabs/missing.json' not found"},
        // Numbers that do not fit the field are errors, not wrapped, infinite or undefined values.
        BadScene{"int range", R"({"objects": [{"name": "X", "components": [{"type": "Door", "fields": {"codes": [1, 4294967297]}}]}]})",
                 "/fields/codes/1: expected a whole number from -2147483648 to 2147483647, found 4294967297"},
        BadScene{"int from huge float", R"({"objects": [{"name": "X", "components": [{"type": "Door", "fields": {"codes": [1e100]}}]}]})",
                 "/fields/codes/0: expected a whole number from -2147483648 to 2147483647, found 1e+100"},
        BadScene{"float range", R"({"objects": [{"name": "X", "components": [{"type": "Door", "fields": {"openAngle": 1e39}}]}]})",
                 "/fields/openAngle: expected a number within a float's range, found 1e+39"},
        BadScene{"vector range", R"({"objects": [{"name": "X", "position": [0, -1e300, 0]}]})",
                 "/objects/0/position: expected [x, y, z], found [0,-1e+300,0]"},
        BadScene{"enum number", R"({"objects": [{"name": "X", "components": [{"type": "Door", "fields": {"mood": 2}}]}]})",
                 "/fields/mood: expected 0 to 1 or a name, found 2"},
        BadScene{"layer range", R"({"objects": [{"name": "X", "layer": 4294967299}]})",
                 "/objects/0/layer: expected a layer number 0..31, found 4294967299"},
        BadScene{"nesting", kDeepScene.c_str(), "test.json:1:330: nested more than 256 deep"},
        // Only plain files are read: a folder (or a device that never ends) is no prefab.
        BadScene{"prefab folder", R"({"objects": [{"name": "X", "prefab": "prefabs"}]})",
                 "/objects/0/prefab: prefab 'prefabs' not found"},
        // The JSON reader throws a different exception for numbers past a double's range.
        BadScene{"number too large", "{\"objects\": [{\"name\": \"X\",\n \"position\": [1e400, 0, 0]}]}",
                 "test.json:2:15: not valid JSON (number overflow parsing '1e400')"}));

TEST_F(SceneTest, APrefabThatIncludesItselfIsAnErrorNotAnEndlessBuild) {
    // "twice" would otherwise build 2^64 copies of itself before the depth limit stops it.
    WriteFile("prefabs/self.json", R"({"object": {"name": "Self", "children": [{"prefab": "prefabs/self.json"}]}})");
    // The second child names the same file in another spelling, which is a cycle just the same.
    WriteFile("prefabs/twice.json", R"({"object": {"name": "Twice", "children": [
        {"prefab": "prefabs/twice.json"}, {"prefab": "prefabs/./twice.json"}]}})");
    WriteFile("prefabs/ring_a.json", R"({"object": {"name": "A", "children": [{"prefab": "prefabs/ring_b.json"}]}})");
    WriteFile("prefabs/ring_b.json", R"({"object": {"name": "B", "children": [{"prefab": "prefabs/ring_a.json"}]}})");
    for (const char* prefab : {"prefabs/self.json", "prefabs/twice.json", "prefabs/ring_a.json"}) {
        EXPECT_FALSE(Load(std::string(R"({"objects": [{"name": "X", "prefab": ")") + prefab + R"("}]})")) << prefab;
        // The message is checked in two pieces because the prefab named between them differs from
        // case to case.
        EXPECT_NE(AllErrors().find("/object/children/0/prefab: prefab '"), std::string::npos) << AllErrors();
        EXPECT_NE(AllErrors().find("' includes itself ("), std::string::npos) << AllErrors();
        EXPECT_EQ(world.Find("X"), nullptr);
    }
    // Load clears the list each time, so these are the errors of the loop's last entry.
    // ring_a.json must stay last in that list for this check to hold.
    EXPECT_NE(AllErrors().find("(prefabs/ring_a.json -> prefabs/ring_b.json -> prefabs/ring_a.json)"), std::string::npos)
        << AllErrors();

    // The same prefab twice side by side is no cycle.
    WriteFile("prefabs/leaf.json", R"({"object": {"name": "Leaf"}})");
    // A repeat counts as a cycle only along one chain of includes. Remembering each prefab seen
    // during the load would wrongly refuse the second leaf.
    WriteFile("prefabs/pair_of_leaves.json", R"({"object": {"name": "Two", "children": [
        {"prefab": "prefabs/leaf.json"}, {"prefab": "prefabs/leaf.json"}]}})");
    ASSERT_TRUE(Load(R"({"objects": [{"name": "X", "prefab": "prefabs/pair_of_leaves.json"}]})")) << AllErrors();
    EXPECT_EQ(world.Find("X")->ChildCount(), 2u);
}

TEST_F(SceneTest, APrefabChainThatDoublesStopsAtTheObjectLimitAndTheSceneStays) {
    // Ten files, each holding two of the next: 2047 objects against a limit of 1000.
    for (int i = 0; i < 10; ++i) {
        // For i = 9 the name is built but not used: d9.json is the leaf that ends the chain, so no
        // d10.json is needed.
        std::string next = "prefabs/d" + std::to_string(i + 1) + ".json";
        WriteFile("prefabs/d" + std::to_string(i) + ".json",
                  i == 9 ? R"({"object": {"name": "Leaf"}})"
                         : R"({"object": {"name": "D", "children": [{"prefab": ")" + next + R"("}, {"prefab": ")" + next + R"("}]}})");
    }
    // Each level doubles the one above, so d0 grows to 1 + 2 + 4 + ... + 512 = 1023 objects. The
    // limit has to stay below that for the load to fail.
    world.Scenes().SetMaxObjectsPerLoad(1000);
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Keep"}]})"));
    EXPECT_FALSE(Load(R"({"objects": [{"name": "X", "prefab": "prefabs/d0.json"}]})"));
    // One error for the whole load: building ends at the first object over the limit instead of
    // reporting again for each remaining branch.
    ASSERT_EQ(errors.size(), 1u) << AllErrors();
    // Just the start of the chain is compared, as how deep the build was when it hit the limit
    // depends on the order of building.
    EXPECT_NE(AllErrors().find("the load would build more than 1000 objects (prefab chain: prefabs/d0.json -> "
                               "prefabs/d1.json -> prefabs/d2.json"),
              std::string::npos)
        << AllErrors();
    EXPECT_NE(world.Find("Keep"), nullptr) << "the scene that was there must stay";
    EXPECT_EQ(world.Find("X"), nullptr);

    // Instantiating it at run time meets the same limit; a chain within it builds whole.
    std::string error;
    // Loading the asset succeeds, because the limit counts objects built and not files read.
    // Instantiate is what refuses, by returning null.
    auto asset = world.Scenes().Prefabs().Load("prefabs/d0.json", error);
    ASSERT_TRUE(asset) << error;
    EXPECT_EQ(world.Instantiate(*asset), nullptr);
    // Starting two levels further down leaves eight levels: 1 + 2 + ... + 128 = 255 objects, well
    // within 1000.
    auto small = world.Scenes().Prefabs().Load("prefabs/d2.json", error);
    ASSERT_TRUE(small) << error;
    GameObject* built = world.Instantiate(*small);
    ASSERT_NE(built, nullptr);
    // ChildCount covers direct children, hence 2 and not 254.
    EXPECT_EQ(built->ChildCount(), 2u);
}

TEST_F(SceneTest, PrefabsResolvePathsFromTheirRootAndCanBeInstantiatedAgain) {
    // "Right" is a path from the prefab's own root and not from the scene, so the same file works
    // under First and under a second instance.
    WriteFile("prefabs/pair.json", R"({"object": {"name": "Pair", "children": [
        {"name": "Left", "components": [{"type": "Door", "fields": {"partner": "Right", "onOpened": [
            {"target": "Right", "op": "Add", "arg": 1}]}}]},
        {"name": "Right", "components": [{"type": "Door"}]}]}})");
    // The instance's name replaces "Pair", and the override adds a label to Right without touching
    // the prefab file.
    ASSERT_TRUE(Load(R"({"objects": [{"name": "First", "prefab": "prefabs/pair.json", "position": [5, 0, 0],
        "overrides": [{"path": "Right", "component": "Door", "fields": {"label": "changed"}}]}]})"))
        << AllErrors();
    GameObject* first = world.Find("First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Find("Left")->GetComponent<Door>()->partner, first->Find("Right"));
    EXPECT_EQ(first->Find("Right")->GetComponent<Door>()->label, "changed");

    std::string error;
    auto asset = world.Scenes().Prefabs().Load("prefabs/pair.json", error);
    ASSERT_TRUE(asset) << error;
    GameObject* second = world.Instantiate(*asset);
    ASSERT_NE(second, nullptr);
    auto* left = second->Find("Left")->GetComponent<Door>();
    EXPECT_EQ(left->partner, second->Find("Right"));
    // Opens the second instance's Left, whose hook adds 1 to a Right. The two checks after it show
    // that the hook was bound to its own instance: 1 there, 0 in the first.
    left->Open();
    EXPECT_EQ(second->Find("Right")->GetComponent<Door>()->opened, 1);
    EXPECT_EQ(first->Find("Right")->GetComponent<Door>()->opened, 0);
}

TEST_F(SceneTest, AnInstanceOverridingAHookReplacesThePrefabsCalls) {
    // The target "." is the object that carries the hook, so each instance adds to its own count.
    WriteFile("prefabs/switch.json", R"({"object": {"name": "Switch", "components": [{"type": "Door", "fields": {
        "onOpened": [{"target": ".", "op": "Add", "arg": 1}]}}]}})");
    // An empty override path means the root of the instance. An empty call list is a value too: it
    // removes the prefab's calls, whereas leaving the field out, as Plain does, keeps them.
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Plain", "prefab": "prefabs/switch.json"},
        {"name": "Changed", "prefab": "prefabs/switch.json",
         "overrides": [{"path": "", "component": "Door", "fields": {"onOpened": [{"target": ".", "op": "Add", "arg": 10}]}}]},
        {"name": "Silenced", "prefab": "prefabs/switch.json",
         "overrides": [{"path": "", "component": "Door", "fields": {"onOpened": []}}]}]})"))
        << AllErrors();
    // Open counts one itself; the hook adds its argument.
    const std::pair<const char*, int> cases[] = {{"Plain", 2}, {"Changed", 11}, {"Silenced", 1}};
    // Changed gives 1 + 10 = 11; if the override were appended to the prefab's call, the result
    // would be 12.
    for (auto [name, opened] : cases) {
        auto* door = world.Find(name)->GetComponent<Door>();
        door->Open();
        EXPECT_EQ(door->opened, opened) << name;
        EXPECT_EQ(door->onOpened.Calls().size(), std::string(name) == "Silenced" ? 0u : 1u) << name;
    }
}

TEST_F(SceneTest, AnErrorInsideANestedPrefabNamesWhereItWasIncluded) {
    WriteFile("prefabs/bulb.json", R"({"object": {"name": "Bulb", "components": [{"type": "Dor"}]}})");
    // Shade is there to push Glow to index 1, as Hall does for Kitchen below, so a place that
    // wrongly reported index 0 would be noticed.
    WriteFile("prefabs/lamp.json", R"({"object": {"name": "Lamp", "children": [
        {"name": "Shade"}, {"name": "Glow", "prefab": "prefabs/bulb.json"}]}})");
    EXPECT_FALSE(Load(R"({"objects": [{"name": "House", "children": [
        {"name": "Hall"}, {"name": "Kitchen", "children": [{"name": "Ceiling", "prefab": "prefabs/lamp.json"}]}]}]})"));
    // The include chain is part of the one error and not a list of separate ones.
    ASSERT_EQ(errors.size(), 1u) << AllErrors();
    const std::string& e = errors[0];
    EXPECT_NE(e.find("bulb.json: /object/components/0/type: unknown component type 'Dor'"), std::string::npos) << e;
    // Places count within the file they belong to, while the object path runs through the whole
    // scene. It uses the including names: Ceiling and Glow, not the prefabs' own Lamp and Bulb.
    EXPECT_NE(e.find("included by " + (dir / "prefabs/lamp.json").string() +
                     " at /object/children/1, object 'House/Kitchen/Ceiling/Glow'"),
              std::string::npos)
        << e;
    EXPECT_NE(e.find("included by test.json at /objects/0/children/1/children/0, object 'House/Kitchen/Ceiling'"),
              std::string::npos)
        << e;
}

TEST_F(SceneTest, AnInstanceCanBeCopiedAfterThePrefabCacheLetGo) {
    WriteFile("prefabs/pair.json", R"({"object": {"name": "Pair", "children": [
        {"name": "Left", "components": [{"type": "Door", "fields": {"partner": "Right"}}]},
        {"name": "Right"}]}})");
    // Declared outside the block because the instance, owned by the World, is needed after the
    // local hold on the asset has ended with the block.
    GameObject* first = nullptr;
    {
        std::string error;
        auto asset = world.Scenes().Prefabs().Load("prefabs/pair.json", error);
        ASSERT_TRUE(asset) << error;
        first = world.Instantiate(*asset);
        ASSERT_NE(first, nullptr);
    }
    world.Scenes().Prefabs().SetContentRoot(dir / "elsewhere");  // empties the cache: only the instance holds the asset
    // This overload copies a live object, not an asset. The partner check below shows that the
    // copy got its own inner reference.
    GameObject* copy = world.Instantiate(*first);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Find("Left")->GetComponent<Door>()->partner, copy->Find("Right"));
}

TEST_F(SceneTest, CopyOfASceneObjectPointsIntoTheCopy) {
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Template", "active": false, "children": [
            {"name": "Switch", "components": [{"type": "Door", "fields": {"partner": "Template/Lamp", "other": "Outside"}}]},
            {"name": "Lamp"}]},
        {"name": "Outside", "components": [{"type": "Door"}]}]})"))
        << AllErrors();
    GameObject* original = world.Find("Template");
    // The stored path starts with "Template", so simply looking it up again in the World could
    // lead to the original's Lamp. References inside the copied tree have to be moved to the copy
    // instead.
    GameObject* copy = world.Instantiate(*original);
    ASSERT_NE(copy, nullptr);
    // The template is inactive and so is its copy; without this call, the last check on Switch
    // would fail.
    copy->SetActive(true);
    auto* door = copy->Find("Switch")->GetComponent<Door>();
    EXPECT_EQ(door->partner, copy->Find("Lamp")) << "inner reference must point into the copy";
    EXPECT_EQ(door->other, world.Find("Outside")->GetComponent<Door>()) << "outer reference stays";
    EXPECT_TRUE(copy->Find("Switch")->ActiveInHierarchy());
}

TEST_F(SceneTest, SurvivorsOutliveLoadsAndOthersAreDestroyed) {
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Keeper"}, {"name": "Temp"}]})"));
    // Has to happen before the next load, which destroys what is not marked, as Temp shows.
    world.DontDestroyOnLoad(world.Find("Keeper"));
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Next"}]})"));
    EXPECT_NE(world.Find("Keeper"), nullptr);
    EXPECT_EQ(world.Find("Temp"), nullptr);
    EXPECT_NE(world.Find("Next"), nullptr);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
    WriteFile("scenes.json", "");
    // Made here because SetUp creates just the prefabs folder, and the files below need this one.
    std::filesystem::create_directories(dir / "scenes");
    WriteFile("scenes/scenes.json", R"({"scenes": ["scenes/a.json", "scenes/b.json"]})");
    WriteFile("scenes/a.json", R"({"name": "a", "objects": [{"name": "InA"}]})");
    WriteFile("scenes/b.json", R"({"name": "b", "objects": [{"name": "InB", "components": [{"type": "Nope"}]}]})");
    // Makes the scene list known: number 0 is scenes/a.json and number 1 is scenes/b.json, by
    // their order in scenes.json.
    ASSERT_TRUE(world.Scenes().SetContentRoot(dir));
    world.Scenes().SetWaitForReader(true);

    auto load = world.Scenes().LoadSceneAsync(0);
    // Set before the first Frame, since a frame is what turns a finished read into a built scene.
    load->SetAllowSceneActivation(false);
    for (int i = 0; i < 5; ++i) world.Frame(1 / 60.0f);
    // The reader finished, but the scene is not built while activation is held back.
    while (load->Progress() < 0.9f) world.Frame(1 / 60.0f);
    EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
    EXPECT_FALSE(load->IsDone());
    EXPECT_EQ(world.Find("InA"), nullptr);
    load->SetAllowSceneActivation(true);
    // One frame after permission is enough: the reading is done and just the building remains.
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(load->IsDone());
    EXPECT_FALSE(load->Failed());
    EXPECT_NE(world.Find("InA"), nullptr);
    EXPECT_EQ(world.Scenes().ActiveSceneIndex(), 0);

    LogCapture log;
    auto bad = world.Scenes().LoadSceneAsync(1);
    // The broken scene is also expected to finish within a single frame, which leans on
    // SetWaitForReader being on. Its component type is unknown, so it fails while scene a stays in
    // place.
    world.Frame(1 / 60.0f);
    EXPECT_TRUE(bad->Failed());
    EXPECT_NE(bad->Error().find("b.json"), std::string::npos) << bad->Error();
    EXPECT_NE(world.Find("InA"), nullptr) << "a failed load keeps the current scene";

    // An unknown number fails at once, without a frame, because there is no file to read.
    auto missing = world.Scenes().LoadSceneAsync(7);
    EXPECT_TRUE(missing->Failed());
    EXPECT_TRUE(log.Contains("there is no scene number 7"));
}

TEST_F(SceneTest, DelayedCallsWaitGameTimeAndSurviveDeactivation) {
    ASSERT_TRUE(Load(R"({"objects": [{"name": "A", "components": [{"type": "Door"}]}]})"));
    auto* door = world.Find("A")->GetComponent<Door>();
    // Half a second is 30 steps of 1/60 s, so nothing may happen after 29 steps and the call must
    // come with the next. The object is switched off in between, which does not cancel the call.
    door->Invoke("Open", 0.5f);
    world.Find("A")->SetActive(false);
    world.Step(29);
    EXPECT_EQ(door->opened, 0);
    world.Step(1);
    EXPECT_EQ(door->opened, 1);

    // The third argument repeats the call every 0.1 s. In about 0.52 s it falls due at 0.1, 0.2,
    // 0.3, 0.4 and 0.5, so five calls join the earlier one to make 6. The 31st step keeps the
    // fifth call away from the rounding edge at 0.5 s. The object is still inactive here.
    door->Invoke("Open", 0.1f, 0.1f);
    world.Step(31);  // about 0.52 s
    EXPECT_EQ(door->opened, 6);
    door->CancelInvoke("Open");
    // One more second would bring about ten further calls if the repeat were still alive.
    world.Step(60);
    EXPECT_EQ(door->opened, 6);
}

TEST_F(SceneTest, MessagesReachEveryComponentThatHasTheOperation) {
    ASSERT_TRUE(Load(R"({"objects": [{"name": "A", "components": [{"type": "Door"}, {"type": "Door"}],
        "children": [{"name": "B", "components": [{"type": "Door"}]}]}]})"));
    GameObject* a = world.Find("A");
    // The result counts the components reached: both Doors on A, and not the one on the child B.
    EXPECT_EQ(a->SendMessage("Open"), 2);
    EXPECT_EQ(a->BroadcastMessage("Add", Arg(2)), 3);
    // Broadcast goes down to B and adds 2. A count of 3 would mean that the earlier SendMessage
    // had reached B as well.
    EXPECT_EQ(a->Find("B")->GetComponent<Door>()->opened, 2);
    LogCapture log;
    EXPECT_EQ(a->SendMessage("NoSuchThing"), 0);  // a missing receiver is no error, but it is said
    EXPECT_TRUE(log.Contains("SendMessage 'NoSuchThing' to 'A' reached no component")) << log.Text();
}

}  // namespace
}  // namespace tiptoe
