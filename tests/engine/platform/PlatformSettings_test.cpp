// The platform settings file: kept across launches, apart from the preference store, and a bad file or
// value never stops the game or loses the good values.
#include "engine/platform/PlatformSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

// The settings are reached through static calls, so what one test leaves in memory would show in
// the next. Each test therefore gets a folder of its own, and TearDown clears the shared state
// before that folder is deleted.
class PlatformSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tiptoe-settings-XXXXXX").string();
        // mkdtemp replaces the X's inside the string it is given, so the pattern must be writable
        // and is copied to dir only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir / PlatformSettings::DefaultFileName;
    }
    void TearDown() override {
        PlatformSettings::Reset();
        fs::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // following Open reads it. Earlier content is replaced.
    void WriteFile(const std::string& text) { std::ofstream(file) << text; }
    fs::path dir;
    fs::path file;
};

TEST_F(PlatformSettingsTest, ChangesSurviveReopeningAndStayOutOfThePreferenceStore) {
    ASSERT_TRUE(PlatformSettings::Open(file));
    EXPECT_FLOAT_EQ(PlatformSettings::MasterVolume(), 1.0f);
    EXPECT_EQ(PlatformSettings::QualityLevel(), 2);
    EXPECT_FLOAT_EQ(PlatformSettings::LookSpeed(), 1.0f);
    EXPECT_FALSE(PlatformSettings::InvertY());
    EXPECT_FALSE(PlatformSettings::Fullscreen());
    EXPECT_FALSE(fs::exists(file)) << "nothing is written before something changes";

    PlatformSettings::SetMasterVolume(0.25f);
    PlatformSettings::SetQualityLevel(3);
    PlatformSettings::SetLookSpeed(1.75f);
    PlatformSettings::SetInvertY(true);
    PlatformSettings::SetFullscreen(true);
    EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp"));

    PlatformSettings::Reset();  // as a new process starts
    // The default coming back shows that Reset dropped the values in memory, so the ones read
    // after the next Open can only come from the file.
    EXPECT_FLOAT_EQ(PlatformSettings::MasterVolume(), 1.0f);
    ASSERT_TRUE(PlatformSettings::Open(file));
    EXPECT_FLOAT_EQ(PlatformSettings::MasterVolume(), 0.25f);
    EXPECT_EQ(PlatformSettings::QualityLevel(), 3);
    EXPECT_FLOAT_EQ(PlatformSettings::LookSpeed(), 1.75f);
    EXPECT_TRUE(PlatformSettings::InvertY());
    EXPECT_TRUE(PlatformSettings::Fullscreen());
    for (const char* key : {"masterVolume", "qualityLevel", "lookSpeed", "invertY", "fullscreen"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
}

// Open is not called here, so the setters and getters have to work without a file behind them.
TEST_F(PlatformSettingsTest, SettersKeepValuesInRange) {
    struct Case {
        float volume, expectedVolume, look, expectedLook;
    };
    // Finite values are clamped to the nearest limit: volume -1 becomes 0 and 2 becomes 1. Values
    // that are not finite go to the default instead, so an infinite look speed gives 1 and not
    // MaxLookSpeed.
    const Case cases[] = {
        {-1.0f, 0.0f, 0.0f, PlatformSettings::MinLookSpeed},
        {2.0f, 1.0f, 10.0f, PlatformSettings::MaxLookSpeed},
        {NAN, 1.0f, INFINITY, 1.0f},
    };
    for (const Case& c : cases) {
        // Starting from 0.5 tells a reset from an ignored call: after NAN the volume must be 1,
        // where a setter that merely skipped the value would leave 0.5.
        PlatformSettings::SetMasterVolume(0.5f);
        PlatformSettings::SetLookSpeed(0.5f);
        PlatformSettings::SetMasterVolume(c.volume);
        PlatformSettings::SetLookSpeed(c.look);
        EXPECT_FLOAT_EQ(PlatformSettings::MasterVolume(), c.expectedVolume) << c.volume;
        EXPECT_FLOAT_EQ(PlatformSettings::LookSpeed(), c.expectedLook) << c.look;
    }
    PlatformSettings::SetQualityLevel(-3);
    EXPECT_EQ(PlatformSettings::QualityLevel(), 0);
}

TEST_F(PlatformSettingsTest, ABadValueIsNamedAndTheOthersStillLoad) {
    // The text is valid JSON with three bad values. A wrong type leaves the default, as with
    // "loud" and the 1 given for a boolean, while a number out of range is clamped, so 40 loads as
    // MaxLookSpeed. The good last entry shows that loading goes on past the bad ones.
    WriteFile(R"({"masterVolume": "loud", "qualityLevel": 1, "lookSpeed": 40, "invertY": 1, "fullscreen": true})");
    LogCapture log;
    EXPECT_TRUE(PlatformSettings::Open(file));
    EXPECT_FLOAT_EQ(PlatformSettings::MasterVolume(), 1.0f);
    EXPECT_EQ(PlatformSettings::QualityLevel(), 1);
    EXPECT_FLOAT_EQ(PlatformSettings::LookSpeed(), PlatformSettings::MaxLookSpeed);
    EXPECT_FALSE(PlatformSettings::InvertY());
    EXPECT_TRUE(PlatformSettings::Fullscreen());
    EXPECT_TRUE(log.Contains(file.string() + ": \"masterVolume\" is not a number")) << log.Text();
    EXPECT_TRUE(log.Contains("\"lookSpeed\" = 40 is out of range")) << log.Text();
    EXPECT_TRUE(log.Contains("\"invertY\" is not true or false")) << log.Text();
}

TEST_F(PlatformSettingsTest, AnUnreadableFileIsSetAsideAndPlayGoesOnWithDefaults) {
    // The first text is JSON cut short; the second is complete JSON, but an array rather than an
    // object. Both must be handled alike.
    for (const char* text : {"{\"masterVolume\": 0.3", "[1, 2]"}) {
        SCOPED_TRACE(text);
        WriteFile(text);
        LogCapture log;
        EXPECT_FALSE(PlatformSettings::Open(file));
        // In the second round memory still holds 0.6 from the first, so this also requires a
        // failed Open to go back to the defaults.
        EXPECT_FLOAT_EQ(PlatformSettings::MasterVolume(), 1.0f);
        EXPECT_TRUE(log.Contains("moved to " + file.string() + ".bad")) << log.Text();
        std::ifstream aside(fs::path(file) += ".bad");
        std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, text) << "the player's file is kept, not overwritten";
        // Later changes start a fresh file.
        PlatformSettings::SetMasterVolume(0.6f);
        // Dropping the values in memory proves that the setter wrote to the original path even
        // though Open had returned false.
        PlatformSettings::Reset();
        EXPECT_TRUE(PlatformSettings::Open(file));
        EXPECT_FLOAT_EQ(PlatformSettings::MasterVolume(), 0.6f);
        // Only the settings file is removed. The ".bad" file of the first round stays, so the
        // second round also checks that a newer bad file takes its place.
        fs::remove(file);
    }
}

TEST_F(PlatformSettingsTest, AFolderInThePlaceOfTheFileIsLeftAlone) {
    // Unlike an unreadable file, a folder is not renamed to ".bad". The later setter must change
    // the value in memory without replacing the folder.
    fs::create_directory(file);
    LogCapture log;
    EXPECT_FALSE(PlatformSettings::Open(file));
    PlatformSettings::SetInvertY(true);
    EXPECT_TRUE(PlatformSettings::InvertY()) << "kept for this run";
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(log.Contains("not a regular file")) << log.Text();
}

}  // namespace
}  // namespace tiptoe
