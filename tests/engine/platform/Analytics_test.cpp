/*
 * Checks the analytics journal: events sent through static calls become numbered JSON lines, held
 * in memory and, once Initialize has opened a directory, appended to analytics.jsonl there. The
 * tests send events, then compare what RecentEvents returns with what the file holds. Reset stands
 * in for a process restart, since it clears the memory but leaves the file, from which the next
 * Initialize carries on the numbering. Further cases cover several worlds, rotation by size,
 * rejected events and journals that cannot be opened.
 */
#include "engine/platform/Analytics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class AnalyticsTest : public ::testing::Test {
protected:
    // Analytics state is static and would carry over from the test before, so it is reset first.
    // mkdtemp writes the unique name over the X's in place, which is why pattern is a mutable
    // string and is copied to dir only afterwards.
    void SetUp() override {
        Analytics::Reset();
        std::string pattern = (fs::temp_directory_path() / "tiptoe-analytics-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    // Resets before the directory is removed, so no journal in it is still in use.
    void TearDown() override {
        Analytics::Reset();
        fs::remove_all(dir);
    }
    // Opens the file anew on each call, so it sees only what has already reached the file. A
    // missing file gives no lines, and a last line without a newline still counts.
    static std::vector<std::string> Lines(const fs::path& path) {
        std::vector<std::string> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    fs::path dir;
};

// Each World keeps its own journal: the events of one game neither reach nor renumber another's.
TEST_F(AnalyticsTest, EachWorldKeepsItsOwnJournal) {
    const fs::path firstDir = dir / "first", secondDir = dir / "second";
    fs::create_directories(firstDir);
    fs::create_directories(secondDir);
    World first;
    ASSERT_TRUE(Analytics::Initialize(firstDir));
    Analytics::NewDesignEvent("first game");
    Analytics::NewDesignEvent("first game again");
    {
        // Creating a world puts it in play, so the static calls now see its empty journal and its
        // numbering starts at 1.
        World second;
        EXPECT_TRUE(Analytics::File().empty());
        EXPECT_TRUE(Analytics::RecentEvents().empty());
        ASSERT_TRUE(Analytics::Initialize(secondDir));
        Analytics::NewDesignEvent("second game");
        EXPECT_EQ(json::parse(Analytics::RecentEvents().back())["seq"], 1);
        // Running a frame of the first world puts it back in play while the second is still alive.
        // The next event is therefore the first journal's third line, and the second keeps its
        // single one.
        first.Frame(1.0f / 60.0f);
        EXPECT_EQ(Analytics::RecentEvents().size(), 2u);
        Analytics::NewDesignEvent("first game, third");
    }
    EXPECT_EQ(Lines(firstDir / "analytics.jsonl").size(), 3u);
    ASSERT_EQ(Lines(secondDir / "analytics.jsonl").size(), 1u);
    EXPECT_EQ(json::parse(Lines(secondDir / "analytics.jsonl")[0])["eventId"], "second game");
    EXPECT_EQ(Analytics::File(), firstDir / "analytics.jsonl");  // the first is in play again
}

TEST_F(AnalyticsTest, WritesOneJsonLinePerEventIncludingThoseBeforeInitialize) {
    // Sent with no journal open: it waits in memory and is written when Initialize succeeds, hence
    // one line in the file straight after.
    Analytics::NewProgressionEvent(ProgressionStatus::Start, "Mode Easy Level 1");
    ASSERT_TRUE(Analytics::Initialize(dir));
    EXPECT_EQ(Analytics::File(), dir / "analytics.jsonl");
    // Written and flushed per event: the file is complete before anything is closed.
    EXPECT_EQ(Lines(dir / "analytics.jsonl").size(), 1u);

    Analytics::NewProgressionEvent(ProgressionStatus::Fail, "Mode Easy", "Level 2", "Kitchen");
    Analytics::NewDesignEvent("CP : Clicked", 2.5f);
    Analytics::NewDesignEvent("SkipLevel");
    Analytics::NewAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, "local", "DoubleCoins");
    Analytics::NewErrorEvent(ErrorSeverity::Critical, "bad \xff\xfe bytes");

    std::vector<std::string> lines = Lines(dir / "analytics.jsonl");
    // One event from before Initialize and five after it.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(Analytics::RecentEvents(), lines);
    std::vector<json> events;
    const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        events.push_back(json::parse(lines[i]));
        EXPECT_EQ(events[i]["seq"], i + 1);
        EXPECT_TRUE(std::regex_match(events[i]["time"].get<std::string>(), utc)) << lines[i];
    }
    EXPECT_EQ(events[0]["category"], "progression");
    EXPECT_EQ(events[0]["status"], "Start");
    EXPECT_EQ(events[0]["progression01"], "Mode Easy Level 1");
    // Levels that were not given are left out of the object, not written as empty texts. The same
    // goes for the value of a design event, checked below.
    EXPECT_FALSE(events[0].contains("progression02"));
    EXPECT_EQ(events[1]["status"], "Fail");
    EXPECT_EQ(events[1]["progression03"], "Kitchen");
    EXPECT_EQ(events[2]["eventId"], "CP : Clicked");
    EXPECT_FLOAT_EQ(events[2]["value"].get<float>(), 2.5f);
    EXPECT_FALSE(events[3].contains("value"));
    EXPECT_EQ(events[4]["category"], "ads");
    EXPECT_EQ(events[4]["action"], "RewardReceived");
    EXPECT_EQ(events[4]["adType"], "RewardedVideo");
    EXPECT_EQ(events[4]["sdk"], "local");
    EXPECT_EQ(events[4]["placement"], "DoubleCoins");
    EXPECT_EQ(events[5]["severity"], "Critical");
    // Invalid UTF-8 is replaced, not thrown on or written raw.
    EXPECT_EQ(events[5]["message"], "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes");

    // A later run appends after what is there.
    Analytics::Reset();
    ASSERT_TRUE(Analytics::Initialize(dir));
    Analytics::NewDesignEvent("second run");
    EXPECT_EQ(Lines(dir / "analytics.jsonl").size(), 7u);
}

TEST_F(AnalyticsTest, KeepsOnlyTheLatestEventsInMemory) {
    // Sends 44 events more than memory keeps. Numbers 1 to 44 fall out, so the oldest one left has
    // seq 45, while the messages count from 0 and end at sent - 1.
    const int sent = static_cast<int>(Analytics::RecentLimit) + 44;
    for (int i = 0; i < sent; ++i) Analytics::NewErrorEvent(ErrorSeverity::Info, std::to_string(i));
    std::vector<std::string> recent = Analytics::RecentEvents();
    ASSERT_EQ(recent.size(), Analytics::RecentLimit);
    EXPECT_EQ(json::parse(recent.front())["seq"], 45);
    EXPECT_EQ(json::parse(recent.back())["message"], std::to_string(sent - 1));
}

TEST_F(AnalyticsTest, DropsEventsWithoutTheirTextsAndSaysSo) {
    LogCapture log;
    Analytics::NewProgressionEvent(ProgressionStatus::Complete, "");
    // A third level without a second leaves a gap, so the whole event is dropped rather than
    // written in part.
    Analytics::NewProgressionEvent(ProgressionStatus::Complete, "Mode Easy", "", "Level 3");
    Analytics::NewDesignEvent("");
    EXPECT_TRUE(Analytics::RecentEvents().empty());
    EXPECT_TRUE(log.Contains("progression event")) << log.Text();
    EXPECT_TRUE(log.Contains("design event")) << log.Text();
}

TEST_F(AnalyticsTest, WithoutAFileEventsStayInMemory) {
    LogCapture log;
    // The directory is never created, and Initialize does not make it: it fails, names the path in
    // the log and leaves File empty.
    fs::path missing = dir / "missing";
    EXPECT_FALSE(Analytics::Initialize(missing));
    EXPECT_TRUE(log.Contains((missing / "analytics.jsonl").string())) << log.Text();
    EXPECT_TRUE(Analytics::File().empty());
    Analytics::NewAdEvent(AdAction::FailedShow, AdType::RewardedVideo, "local", "Store");
    EXPECT_EQ(Analytics::RecentEvents().size(), 1u);

    // Upload is off until an endpoint is set. This checks the setting alone, as nothing is sent to
    // the endpoint afterwards.
    EXPECT_FALSE(Analytics::UploadEnabled());
    Analytics::SetUploadEndpoint("https://example.invalid/collect");
    EXPECT_TRUE(Analytics::UploadEnabled());
    EXPECT_EQ(Analytics::UploadEndpoint(), "https://example.invalid/collect");
}

TEST_F(AnalyticsTest, TheNumberingGoesOnAcrossRestarts) {
    ASSERT_TRUE(Analytics::Initialize(dir));
    for (int i = 0; i < 3; ++i) Analytics::NewDesignEvent("first run");
    // A new process: nothing in memory, the journal on the disk. An event sent before the journal
    // opens is numbered after the last one written.
    Analytics::Reset();
    Analytics::NewDesignEvent("before opening");
    ASSERT_TRUE(Analytics::Initialize(dir));
    Analytics::NewDesignEvent("second run");
    std::vector<std::string> lines = Lines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 5u);
    // Three lines from the first run, then seq 4 for the event sent before opening and 5 for the
    // one after.
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(json::parse(lines[i])["seq"], i + 1) << lines[i];
    EXPECT_EQ(json::parse(lines[3])["eventId"], "before opening");
}

TEST_F(AnalyticsTest, AFullJournalIsRotatedAndTheNumberingGoesOn) {
    Analytics::SetRotateBytes(1000);
    ASSERT_TRUE(Analytics::Initialize(dir));
    for (int i = 0; i < 40; ++i) Analytics::NewDesignEvent("event " + std::to_string(i));
    const fs::path current = dir / "analytics.jsonl", old = dir / "analytics.jsonl.1";
    // Neither file passes the limit, so rotation has to happen before the line that would
    // overflow, not after it.
    EXPECT_LE(fs::file_size(current), 1000u);
    EXPECT_LE(fs::file_size(old), 1000u);
    std::vector<std::string> before = Lines(old), after = Lines(current);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    // The old file's last number and the new file's first are neighbours: no event is lost or
    // numbered twice at the rotation.
    EXPECT_EQ(json::parse(before.back())["seq"].get<int>() + 1, json::parse(after.front())["seq"].get<int>());
    EXPECT_EQ(json::parse(after.back())["seq"], 40);
    // Restarted right after a rotation, with a damaged last line: the numbering still goes on.
    Analytics::Reset();
    // The temporary stream closes at the end of this statement, so the cut line is on the disk
    // before Initialize reads it. It has no newline and does not parse, so its 9 must not count:
    // the next number is 41, after the last whole line's 40.
    std::ofstream(current, std::ios::app) << "{\"seq\": 9";
    ASSERT_TRUE(Analytics::Initialize(dir));
    Analytics::NewDesignEvent("after the restart");
    EXPECT_EQ(json::parse(Analytics::RecentEvents().back())["seq"], 41);
    EXPECT_EQ(json::parse(Lines(current).back())["seq"], 41) << "the cut line was ended first";
}

TEST_F(AnalyticsTest, AFifoInPlaceOfTheJournalIsRefusedNotWaitedOn) {
    // Opening a FIFO for writing normally blocks until something reads from it, so an Initialize
    // that simply opened the path could hang here instead of returning false.
    ASSERT_EQ(::mkfifo((dir / "analytics.jsonl").c_str(), 0600), 0);
    LogCapture log;
    EXPECT_FALSE(Analytics::Initialize(dir));
    EXPECT_TRUE(log.Contains("analytics.jsonl is a FIFO, not a file; events are kept in memory only")) << log.Text();
}

}  // namespace
}  // namespace tiptoe
