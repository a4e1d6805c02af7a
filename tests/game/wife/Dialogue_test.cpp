// The typewriter: one character per 0.03 s, the end announced two seconds after the last one, a new
// line abandoning the old one, and text others wrote meanwhile kept.
#include "game/wife/TypeDialouge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "engine/core/EventHook.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace tiptoe {
namespace {

// Each test builds one object with a Text and a TypeDialouge through Make, then steps the world by
// hand and compares the visible text with the events noted from the two hooks. Make has to come
// first, as text and typer are null until then. Times are read from the world's clock, so the
// checks measure game time, with a margin of a few frames.
constexpr float kFrame = 1.0f / 100.0f;

class DialogueTest : public ::testing::Test {
protected:
    bool registered = (RegisterAllTypes(TypeRegistry::Global()), true);
    World world;
    Text* text = nullptr;
    TypeDialouge* typer = nullptr;
    std::vector<std::string> events;
    // Declared after events and world, so these are destroyed before the vector their callbacks
    // append to.
    Subscription started, ended;

    void Make(const std::string& line) {
        GameObject* o = world.CreateObject("Line");
        // Inactive until the text, the line and both hooks are in place, so the first line's start
        // is recorded too.
        o->SetActive(false);
        text = o->AddComponent<Text>();
        typer = o->AddComponent<TypeDialouge>();
        typer->txt.Reset(text);
        typer->dialogue = line;
        started = typer->dialogueStarted.Connect([this] { events.push_back("started at " + Now()); });
        ended = typer->dialogueEnded.Connect([this] { events.push_back("ended at " + Now()); });
        o->SetActive(true);
    }
    std::string Now() {
        char s[16];
        std::snprintf(s, sizeof s, "%.2f", world.GetTime().TimeSinceStart());
        return s;
    }
    /// Frames until the text changes; returns the game time then.
    double TimeOfText(const std::string& want) {
        // The cap of 1000 frames is ten seconds of game time: a text that does not appear fails
        // the caller's check instead of hanging the test.
        for (int i = 0; i < 1000 && text->GetText() != want; ++i) world.Frame(kFrame);
        return world.GetTime().TimeSinceStart();
    }
};

TEST_F(DialogueTest, TypesTenCharactersThenAnnouncesTheEndTwoSecondsLater) {
    Make("Who's there");
    world.Frame(kFrame);  // Start
    const double start = world.GetTime().TimeSinceStart();
    EXPECT_EQ(text->GetText(), "W") << "the first character at once";
    const double last = TimeOfText("Who's there");
    EXPECT_GE(last - start, 0.30 - 1e-6) << "ten waits of 0.03 s before the eleventh character";
    EXPECT_LT(last - start, 0.30 + 0.05);
    EXPECT_EQ(events.size(), 1u);
    for (int i = 0; i < 1000 && events.size() < 2; ++i) world.Frame(kFrame);
    ASSERT_EQ(events.size(), 2u);
    const double end = world.GetTime().TimeSinceStart();
    // Eleven characters take eleven waits of 0.03 s, 0.33 s in all, because the last character is
    // also followed by one; the two seconds count from there. The 1e-6 forgives rounding in the
    // summed frame times.
    EXPECT_GE(end - start, 0.33 + 2.0 - 1e-6);
    EXPECT_LT(end - start, 0.33 + 2.0 + 0.05);
}

TEST_F(DialogueTest, ANewLineAbandonsTheOldOneWhoseEndIsNeverAnnounced) {
    Make("Is someone in the kitchen?");
    world.Frame(kFrame);
    for (int i = 0; i < 10; ++i) world.Frame(kFrame);
    typer->StartTypeWriter("Hm.");
    EXPECT_EQ(text->GetText(), "H") << "cleared and started again";
    // Four seconds outlast both lines: the old one, 26 characters long, would have ended after
    // about 2.8 s, the new one after about 2.1 s. Three events therefore prove that the old end
    // was dropped.
    for (int i = 0; i < 400; ++i) world.Frame(kFrame);
    EXPECT_EQ(text->GetText(), "Hm.");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].substr(0, 7), "started");
    EXPECT_EQ(events[1].substr(0, 7), "started");
    EXPECT_EQ(events[2].substr(0, 5), "ended");

    // Deactivated while holding: no end for that line.
    typer->StartTypeWriter("Ok");
    // After 0.2 s both letters are typed and the two-second hold is running. The fourth event
    // counted below is this line's start.
    for (int i = 0; i < 20; ++i) world.Frame(kFrame);
    typer->Object().SetActive(false);
    for (int i = 0; i < 300; ++i) world.Frame(kFrame);
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(DialogueTest, TextWrittenByOthersStaysAndLettersAreNeverCutInHalf) {
    Make("");
    world.Frame(kFrame);
    typer->StartTypeWriter("Ça va");
    EXPECT_EQ(text->GetText(), "Ç");
    // The typer appends to whatever the text holds now; rebuilding it from the line's prefix would
    // wipe out the inserted mark. The first letter takes two bytes in UTF-8, so stepping by bytes
    // would have shown half of it.
    text->SetText(text->GetText() + "[!]");
    TimeOfText("Ç[!]a va");
    EXPECT_EQ(text->GetText(), "Ç[!]a va");
}

TEST_F(DialogueTest, AnEmptyLineEndsAfterTwoSeconds) {
    Make("");
    world.Frame(kFrame);
    const double start = world.GetTime().TimeSinceStart();
    for (int i = 0; i < 400 && events.size() < 2; ++i) world.Frame(kFrame);
    ASSERT_EQ(events.size(), 2u);
    // With no characters there are no 0.03 s waits, which leaves just the hold.
    EXPECT_NEAR(world.GetTime().TimeSinceStart() - start, 2.0, 0.02);
}

}  // namespace
}  // namespace tiptoe
