/*
 * Builds three action points from JSON, moves the player in and out of them and reads the notes
 * their hooks leave in RoomNotes::lines. SetUp loads the room, frees the button, parks the player
 * outside and clears the notes last, so a test starts from an empty list. WalkInto and WalkOut
 * then move the player and step the world, while Seconds lets the action delays run out. The mask
 * test also calls Counts directly on a probe object, with no volume involved.
 */
#include "game/world/GenericAction.h"

#include "tests/game/support/PlayerRoom.h"

namespace tiptoe::testing {
namespace {

// Two action points on the floor, away from everything else: the front door (button mode) and the
// doormat (auto mode); both detect the husband's layer 2 and wait 0.5 s and then 0.3 s.
std::string ActionPoint(const std::string& name, float z, bool autoAction, int layersToDetect) {
    // Gives a hook with a single call, whose text is the point's name and the event, such as "Door
    // entered".
    auto note = [&](const std::string& what) {
        return R"([{"target": "Notes", "op": "Note", "arg": ")" + name + " " + what + R"("}])";
    };
    // The leading comma lets the points be chained one after another and appended to a list that
    // already has an object in it.
    return R"(,{"name": ")" + name + R"(", "position": [-10, 1, )" + std::to_string(z) +
           R"(], "components": [{"type": "BoxCollider", "fields": {"size": [2, 2, 2], "isTrigger": true}},
        {"type": "GenericAction", "fields": {"layersToDetect": )" +
           std::to_string(layersToDetect) + R"(, "autoAction": )" + (autoAction ? "true" : "false") +
           R"(, "onDoActionDelay": 0.5, "onDoActionEventDelay": 0.3, "onEnteringTrigger": )" + note("entered") +
           R"(, "onExitingTrigger": )" + note("left") + R"(, "onDoingAction": )" + note("done") + "}}]}";
}

class GenericActionTest : public PlayerRoomTest {
protected:
    void SetUp() override {
        // The player is on layer 2, bit 4 of a mask. "Deaf" listens to 1 << 5 = 32, and 4 & 32 is
        // 0, so it ignores him.
        Load(ActionPoint("Door", 0, false, 1 << 2) + ActionPoint("Mat", 8, true, 1 << 2) +
             ActionPoint("Deaf", 16, false, 1 << 5));
        // The last point to start holds the button; take it back for a clean start.
        ui->RemoveGenericActionListener();
        // The points sit at x = -10 and are 2 wide, so they reach from -11 to -9 and x = -4 is
        // clear of them.
        Place({-4, 1, 0}, {0, 0, -1});
        Steps(2);
        RoomNotes::lines.clear();
    }
    void WalkInto(float z) {
        Place({-10, 1, z}, {0, 0, -1});
        Steps(2);
    }
    void WalkOut() {
        Place({-4, 1, 0}, {0, 0, -1});
        Steps(2);
    }
};

TEST_F(GenericActionTest, ButtonModeOffersTheButtonAndActsAfterBothDelays) {
    WalkInto(0);
    EXPECT_EQ(RoomNotes::lines, std::vector<std::string>{"Door entered"});
    ASSERT_TRUE(Active("Canvas/Action"));
    ButtonAt("Canvas/Action")->Press();
    // The delays add up to 0.8 s from the press. The checks at 0.76 s and 0.82 s close in on that
    // moment from both sides.
    Seconds(0.76f);
    EXPECT_EQ(RoomNotes::lines.size(), 1u) << "not before 0.5 + 0.3 s";
    EXPECT_TRUE(Active("Canvas/Action"));
    Seconds(0.06f);
    EXPECT_EQ(RoomNotes::lines, (std::vector<std::string>{"Door entered", "Door done"}));
    EXPECT_FALSE(Active("Canvas/Action")) << "the action hides the button";

    // Each press starts another run; leaving hides the button and says so.
    ui->actionBtn->Object().SetActive(true);
    WalkOut();
    EXPECT_EQ(RoomNotes::lines.back(), "Door left");
    EXPECT_FALSE(Active("Canvas/Action"));
}

TEST_F(GenericActionTest, AutoModeActsOnEntryWithoutTheButton) {
    WalkInto(8);
    EXPECT_TRUE(RoomNotes::lines.empty()) << "no entering hook in auto mode";
    EXPECT_FALSE(Active("Canvas/Action"));
    // Leaves after a few steps, well inside the 0.8 s wait, so the exit note comes before the
    // action's own.
    WalkOut();
    EXPECT_EQ(RoomNotes::lines, std::vector<std::string>{"Mat left"});
    Seconds(0.8f);
    EXPECT_EQ(RoomNotes::lines, (std::vector<std::string>{"Mat left", "Mat done"}))
        << "the run goes on after the player has left";
}

TEST_F(GenericActionTest, OnlyTheListedTagOnALayerOfTheMaskCounts) {
    WalkInto(16);
    EXPECT_TRUE(RoomNotes::lines.empty()) << "the player's layer is not in the mask";
    EXPECT_FALSE(Active("Canvas/Action"));

    auto* door = Obj("Door")->GetComponent<GenericAction>();
    GameObject& probe = *world.CreateObject("Probe");
    struct Case {
        const char* tag;
        int layer;
        int32_t mask;
        bool counts;
    };
    // The tag must match in case as well, and a mask of 0 accepts nobody. For layer 3 the bit is
    // 8, and 8 & 4 is 0. A mask of -1 has each bit set, yet layer 31 is still refused while layer
    // 30 passes.
    const Case cases[] = {{"Player", 2, 1 << 2, true},  {"Player", 3, 1 << 2, false},
                          {"player", 2, 1 << 2, false}, {"Player", 0, 0, false},
                          {"Player", 31, -1, false},    {"Player", 30, -1, true}};
    for (const Case& c : cases) {
        probe.SetTag(c.tag);
        probe.SetLayer(c.layer);
        door->layersToDetect = c.mask;
        EXPECT_EQ(door->Counts(probe), c.counts) << c.tag << " on layer " << c.layer << " mask " << c.mask;
    }
}

}  // namespace
}  // namespace tiptoe::testing
