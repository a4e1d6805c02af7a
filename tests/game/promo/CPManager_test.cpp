// The cross-promotion catalogue against a server on this machine that the test starts: the events of
// each road (catalogue and pictures served, 404, invalid JSON, wrong kinds, oversized files), the
// promoted slot, the file in the data folder and when the download starts.
#include "game/promo/CPManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "game/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/GameConfig.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestPictures.h"

namespace tiptoe::testing {
namespace {

std::string Catalogue(const LoopbackHttpServer& server, const std::string& index = "[0, 1, 2, 3, 4, 5, 6, 7, 8, 3]") {
    std::string games;
    for (int i = 0; i < 4; ++i) {
        std::string n = std::to_string(i);
        games += std::string(i ? ", " : "") + R"({"gameName": "Game )" + n + R"(", "smallCpLink": ")" +
                 server.Url("/small" + n + ".jpg") + R"(", "largeCpLink": ")" + server.Url("/large" + n + ".png") +
                 R"(", "bundleID": "com.example.game)" + n + R"(", "extra": 1})";
    }
    return R"({"cp": [)" + games + R"(], "CPIndex": )" + index + "}";
}

// Each test gets its own world, server, data folder and log list. Only game 3's pictures have a
// route from the start; the tests add /cp.json themselves and may replace the picture routes.
class CPManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllTypes(TypeRegistry::Global());
        Analytics::Reset();
        GameConfig::Reset();
        // The process number and the test name keep test processes that run side by side out of
        // each other's folder. It is emptied first, because a run that broke off may have left a
        // cp.json under the same name.
        dir = std::filesystem::temp_directory_path() /
              ("tiptoe-cp-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        world.Scenes().SetDataRoot(dir);
        // The line arrives as a view, so it is copied into a string of its own before it is kept.
        logLines = Log::Connect([this](LogLevel, std::string_view line) { log.emplace_back(line); });
        server.Route("/large3.png", {200, MakePicture(PictureKind::Png, 64, 32)});
        server.Route("/small3.jpg", {200, MakePicture(PictureKind::Jpeg, 32, 16)});
    }
    void TearDown() override {
        // The listener goes first, so whatever is logged while the world is cleared no longer
        // reaches this fixture.
        logLines.Reset();
        world.Clear();
        GameConfig::Reset();
        std::filesystem::remove_all(dir);
    }

    // Sets the link after AddComponent, which works because no frame runs in between. The request
    // goes out only when the caller runs frames, so a test may still change routes after this
    // call.
    CPManager* StartService(const std::string& path) {
        CPManager* cp = world.CreateObject("CrossPromotion")->AddComponent<CPManager>();
        cp->jsonLink = server.Url(path);
        return cp;
    }
    /// Frames of 1/60 s until `done` holds or 5 s of real time have passed.
    template <class F>
    bool FramesUntil(F done) {
        // The limit is real time on a steady clock, since the server and the decoding threads do
        // not follow the world's frames.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tested before the deadline, so one that already holds returns true
        // without running a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            world.Frame(1.0f / 60.0f);
            // The pause gives the server and worker threads time to run. Each turn moves game time
            // by about 17 ms but may take little more than 1 ms of real time, so the service's
            // 3-second wait passes much faster here.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    /// The service's design events so far, in order.
    static std::vector<std::string> Events() {
        // Each recorded event is one JSON text. Other categories are left out, so the tests can
        // compare whole lists or the first and last entry without being disturbed by them.
        std::vector<std::string> out;
        for (const std::string& line : Analytics::RecentEvents()) {
            auto j = nlohmann::json::parse(line);
            if (j["category"] == "design") out.push_back(j["eventId"]);
        }
        return out;
    }
    // True as soon as one of the given events has been sent; neither order nor number counts. To
    // wait for two things, a test joins two calls with &&.
    static bool Ended(const std::vector<std::string>& endings) {
        auto events = Events();
        for (const auto& e : endings)
            if (std::find(events.begin(), events.end(), e) != events.end()) return true;
        return false;
    }
    // Looks for a part of a line in everything logged since the test began or last cleared the
    // list.
    bool Logged(const std::string& text) const {
        for (auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // A missing file and an empty one both give "", so a test that cares about the difference has
    // to check that the file exists.
    std::string Saved() const {
        std::stringstream text;
        text << std::ifstream(dir / "cp.json").rdbuf();
        return text.str();
    }

    World world;
    LoopbackHttpServer server;
    std::filesystem::path dir;
    std::vector<std::string> log;
    // Declared last and therefore destroyed first: the callback writes into log, which must
    // outlive the subscription.
    Subscription logLines;
};

TEST_F(CPManagerTest, ServedCatalogueAndPicturesPromoteTheGameOfSlotNine) {
    server.Route("/cp.json", {200, Catalogue(server)});
    CPManager* cp = StartService("/cp.json");
    // Not before 3 seconds and a frame.
    for (int i = 0; i < 180; ++i) world.Frame(1.0f / 60.0f);
    // 180 frames of 1/60 s are exactly 3 seconds, and still nothing has been asked for.
    EXPECT_EQ(server.Hits("/cp.json"), 0);
    EXPECT_TRUE(Events().empty());
    // The ":False" line is part of the wait because the log checks below need it, and loaded
    // pictures alone do not prove that it has been written.
    ASSERT_TRUE(FramesUntil([&] { return cp->IsLargeCPLoaded() && cp->IsSmallCPLoaded() && Logged(":False"); }));
    // The two pictures decode on worker threads: either may be done first.
    std::vector<std::string> events = Events();
    ASSERT_EQ(events.size(), 5u);
    // Only the last two entries are sorted, which puts Large before Small. The first three keep
    // their real order, so a start, download or parse event out of turn still fails.
    std::sort(events.begin() + 3, events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"CP : Start", "CP : FileSuccessfullyDownloaded",
                                                "CP : DeserializeJsonSucess", "CP : LargeCPDownloadFSuccess",
                                                "CP : SmallCPDownloadFSuccess"}));
    // CPIndex[9] is 3 in the default catalogue, and the bundle and game name below come from that
    // same entry.
    EXPECT_EQ(cp->gameToPromote, 3);
    EXPECT_EQ(cp->GetBundleId(), "com.example.game3");
    EXPECT_EQ(cp->GetGameName(), "Game 3");
    ASSERT_TRUE(cp->GetLargeCP().texture);
    // The pictures of a game that is not promoted are not fetched.
    EXPECT_EQ(server.Hits("/large0.png"), 0);
    // The file holds the served text unchanged, including the "extra" fields that the service has
    // no use for.
    EXPECT_EQ(Saved(), Catalogue(server));
    // No partial file may stay beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(dir / "cp.json.part"));
    EXPECT_TRUE(Logged("com.example.game3:False"));
    EXPECT_TRUE(Logged("Is Play Games installed: False"));
    EXPECT_TRUE(Logged("Status:True"));
}

TEST_F(CPManagerTest, NoCatalogueLinkAsksNobodyAndSendsNoEvent) {
    // Created by hand because StartService would set a link.
    CPManager* cp = world.CreateObject("CrossPromotion")->AddComponent<CPManager>();
    ASSERT_TRUE(cp->jsonLink.empty());
    // 300 frames are 5 seconds of game time, well past the 3 seconds after which a linked
    // catalogue is requested.
    for (int i = 0; i < 300; ++i) world.Frame(1.0f / 60.0f);
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(cp->IsLargeCPLoaded());
    EXPECT_TRUE(Logged("no catalogue link is set"));
}

TEST_F(CPManagerTest, EachBrokenCatalogueEndsWithItsEventAndKeepsTheEarlierFile) {
    struct Case {
        const char* name;
        LoopbackHttpServer::Reply reply;
        const char* ending;
    };
    // The 70000 blanks must end as a download error, not a JSON error, so the size is refused
    // before parsing. The last two cases are valid JSON with unusable numbers: 1.5 is not whole,
    // and 4294967296 is 2 to the power 32, one more than 32 bits can hold.
    const std::vector<Case> cases = {
        {"404", {404, "gone"}, "CP : ErrorDownloadingFile"},
        {"too large", {200, std::string(70000, ' ')}, "CP : ErrorDownloadingFile"},
        {"invalid JSON", {200, R"({"cp": [)"}, "CP : UnableToDeserializeJson"},
        {"not an object", {200, "[1, 2]"}, "CP : UnableToDeserializeJson"},
        {"cp not a list", {200, R"({"cp": 5, "CPIndex": []})"}, "CP : UnableToDeserializeJson"},
        {"name not a text", {200, R"({"cp": [{"gameName": 3}], "CPIndex": []})"}, "CP : UnableToDeserializeJson"},
        {"index not whole", {200, R"({"cp": [], "CPIndex": [1.5]})"}, "CP : UnableToDeserializeJson"},
        {"index too big", {200, R"({"cp": [], "CPIndex": [4294967296]})"}, "CP : UnableToDeserializeJson"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the wait below would end at once on the event of the case before.
        Analytics::Reset();
        world.Clear();
        // Written anew for every case, so the check at the end does not depend on what the last
        // case left in the folder.
        std::ofstream(dir / "cp.json") << "earlier";
        server.Route("/cp.json", c.reply);
        CPManager* cp = StartService("/cp.json");
        ASSERT_TRUE(FramesUntil([&] { return Ended({"CP : ErrorDownloadingFile", "CP : UnableToDeserializeJson"}); }));
        // Ten more frames give a late event the chance to appear; back() would then no longer be
        // the expected ending.
        for (int i = 0; i < 10; ++i) world.Frame(1.0f / 60.0f);
        EXPECT_EQ(Events().front(), "CP : Start");
        EXPECT_EQ(Events().back(), c.ending);
        EXPECT_TRUE(cp->crossPromotionData.empty());
        EXPECT_FALSE(cp->IsLargeCPLoaded() || cp->IsSmallCPLoaded());
        // Only a failed download is checked for the earlier file. In the JSON cases the download
        // itself succeeds.
        if (std::string(c.ending) == "CP : ErrorDownloadingFile") {
            EXPECT_EQ(Saved(), "earlier");
        }
    }
}

TEST_F(CPManagerTest, PicturesFailAloneAndBadPicturesAreRefused) {
    struct Case {
        const char* name;
        LoopbackHttpServer::Reply large;
        LoopbackHttpServer::Reply small;
        bool largeLoaded, smallLoaded;
    };
    // The 3000 by 2 picture has few pixels, so it is the width that gets it refused. Its partner
    // is a PNG served under a .jpg link and still loads: the name's ending does not decide the
    // format.
    const std::vector<Case> cases = {
        {"large 404", {404, ""}, {200, MakePicture(PictureKind::Jpeg, 32, 16)}, false, true},
        {"large too wide", {200, MakePicture(PictureKind::Png, 3000, 2)}, {200, MakePicture(PictureKind::Png, 8, 8)}, false, true},
        {"small not a picture", {200, MakePicture(PictureKind::Png, 8, 8)}, {200, "<html>oops</html>"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analytics::Reset();
        world.Clear();
        server.Route("/cp.json", {200, Catalogue(server)});
        server.Route("/large3.png", c.large);
        server.Route("/small3.jpg", c.small);
        CPManager* cp = StartService("/cp.json");
        // Each picture must reach an ending of its own, in either order. Waiting for just one
        // would check the other while it may still be loading.
        ASSERT_TRUE(FramesUntil([&] {
            return Ended({"CP : LargeCPDownloadFailed", "CP : LargeCPDownloadFSuccess"}) &&
                   Ended({"CP : SmallCPDownloadFailed", "CP : SmallCPDownloadFSuccess"});
        }));
        EXPECT_EQ(cp->IsLargeCPLoaded(), c.largeLoaded);
        EXPECT_EQ(cp->IsSmallCPLoaded(), c.smallLoaded);
        // The failure event must go with the flag: sent when the picture did not load, absent when
        // it did.
        EXPECT_EQ(Ended({"CP : LargeCPDownloadFailed"}), !c.largeLoaded);
        EXPECT_EQ(Ended({"CP : SmallCPDownloadFailed"}), !c.smallLoaded);
    }
}

TEST_F(CPManagerTest, ALinkWithALineBreakCannotForgeALogLine) {
    // The promoted game's picture link carries a line break and a line of its own after it.
    std::string catalogue = Catalogue(server);
    const std::string link = server.Url("/large3.png");
    // The catalogue receives a backslash and an n, which JSON parsing turns into a real line break
    // inside the link. The 9000 letters after it make the link longer than the longest log line
    // accepted below.
    catalogue.replace(catalogue.find(link), link.size(), link + "\\nerror: forged " + std::string(9000, 'x'));
    server.Route("/cp.json", {200, catalogue});
    StartService("/cp.json");
    ASSERT_TRUE(FramesUntil([&] { return Ended({"CP : LargeCPDownloadFailed", "CP : LargeCPDownloadFSuccess"}); }));
    EXPECT_TRUE(Ended({"CP : LargeCPDownloadFailed"}));
    bool warned = false;
    for (const std::string& line : log) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line.substr(0, 200);
        // The 9000 letters alone would pass 8400, so the link has to be shortened before it is
        // logged. The failure message shows just the first 200 characters.
        EXPECT_LT(line.size(), 8400u) << line.substr(0, 200);
        // The warning must still show the break, written out as a backslash and an n, so that a
        // reader can see what the link held.
        if (line.find("Large picture") != std::string::npos && line.find("\\nerror: forged") != std::string::npos) warned = true;
    }
    EXPECT_TRUE(warned);
}

// A picture whose fifty text chunks have a wrong checksum (tests/engine/platform/pictures) makes the
// decoder warn fifty times: three lines say what, one how many more, and the picture still shows.
TEST_F(CPManagerTest, APictureThatWarnsPerChunkLogsAFewLinesAndStillShows) {
    // Opened as binary so that no platform changes the bytes on the way.
    std::ifstream file(std::string(TIPTOE_TEST_SOURCE_DIR) + "/engine/platform/pictures/warns_per_chunk.png", std::ios::binary);
    std::stringstream picture;
    picture << file.rdbuf();
    // A file that could not be opened would give an empty picture; this stops the test here with a
    // clear reason.
    ASSERT_GT(picture.str().size(), 1000u);
    server.Route("/cp.json", {200, Catalogue(server)});
    server.Route("/large3.png", {200, picture.str()});
    CPManager* cp = StartService("/cp.json");
    ASSERT_TRUE(FramesUntil([&] { return Ended({"CP : LargeCPDownloadFailed", "CP : LargeCPDownloadFSuccess"}); }));
    EXPECT_TRUE(cp->IsLargeCPLoaded());
    std::vector<std::string> warned;
    for (const std::string& line : log) {
        if (line.find("Large picture") != std::string::npos && line.find("warned") != std::string::npos) warned.push_back(line);
    }
    const std::string picked = "CP: the Large picture " + server.Url("/large3.png");
    // Of the fifty warnings three are written in full, and the last line counts the rest: 50 - 3 =
    // 47.
    EXPECT_EQ(warned, (std::vector<std::string>{picked + " warned: tEXt: CRC error", picked + " warned: tEXt: CRC error",
                                                picked + " warned: tEXt: CRC error",
                                                picked + " warned 47 more times, not logged"}));
}

TEST_F(CPManagerTest, ACatalogueWithoutThisGamesSlotPromotesNothingAndSaysWhy) {
    struct Case {
        std::string index;
        std::string warning;
    };
    // With four games the valid entries are 0 to 3, so 4 is the first one past the end and -1 the
    // first one below. The three-entry list has no slot 9 at all.
    const std::vector<Case> cases = {
        {"[0, 1, 2]", "has no CPIndex[9] (its CPIndex has 3 entries); nothing is promoted"},
        {"[0, 1, 2, 3, 4, 5, 6, 7, 8, 4]", "has CPIndex[9] = 4, outside its 4 games; nothing is promoted"},
        {"[0, 1, 2, 3, 4, 5, 6, 7, 8, -1]", "has CPIndex[9] = -1, outside its 4 games; nothing is promoted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Analytics::Reset();
        world.Clear();
        // The wait below looks for "Status:True", which the case before has already logged.
        log.clear();
        server.Route("/cp.json", {200, Catalogue(server, c.index)});
        CPManager* cp = StartService("/cp.json");
        ASSERT_TRUE(FramesUntil([&] { return Logged("Status:True"); }));
        EXPECT_TRUE(Logged("CP: the catalogue " + server.Url("/cp.json") + " " + c.warning));
        log.clear();
        for (int i = 0; i < 30; ++i) world.Frame(1.0f / 60.0f);
        // The download event stays the last one, so without a usable slot neither the parse event
        // nor a picture event follows.
        EXPECT_EQ(Events().back(), "CP : FileSuccessfullyDownloaded");
        // The games themselves were read and kept; only the choice among them failed.
        EXPECT_EQ(cp->crossPromotionData.size(), 4u);
        // /large4.png is the picture that would be asked for if the 4 were used unchecked.
        EXPECT_EQ(server.Hits("/large3.png") + server.Hits("/large4.png"), 0);
    }
}

}  // namespace
}  // namespace tiptoe::testing
