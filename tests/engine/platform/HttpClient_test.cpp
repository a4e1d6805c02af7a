// Downloads against a server on this machine: what is fetched, what is refused (addresses, redirects,
// sizes), time-outs, and the atomic file write.
#include "engine/platform/HttpClient.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/LoopbackHttpServer.h"

namespace tiptoe {
namespace {

using testing::LoopbackHttpServer;

// Requests move forward as the world runs frames. The client is a reference obtained from world,
// so world has to be declared first. A test changes limits before it calls Get, which takes them
// as an argument.
class HttpClientTest : public ::testing::Test {
protected:
    /// Polls once a frame (as the game does) until the request is done or 5 s have passed.
    void Finish(const std::shared_ptr<HttpRequest>& request) {
        // The deadline uses real time, not frame time, because the transfer runs over a real
        // socket. The short sleep keeps the loop from spinning through frames while the server
        // works.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!request->Done() && std::chrono::steady_clock::now() < until) {
            world.Frame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A fatal assertion in a helper leaves the helper and not the calling test, so the checks
        // after Finish still run when a request never completes.
        ASSERT_TRUE(request->Done()) << request->Url();
    }
    World world;
    HttpClient& client = HttpClient::Of(world);
    LoopbackHttpServer server;
    HttpLimits limits;
};

TEST(HttpUrlTest, OnlyHttpsOrHttpToThisMachineIsFetched) {
    struct Case {
        const char* url;
        bool allowed;
    };
    for (Case c : {Case{"https://games.example/cp.json", true}, Case{"http://127.0.0.1:8642/cp.json", true},
                   Case{"http://127.5.6.7/x", true}, Case{"http://10.0.0.1/cp.json", false},
                   Case{"http://localhost/cp.json", false}, Case{"http://192.168.1.2/", false},
                   Case{"ftp://127.0.0.1/cp.json", false}, Case{"file:///etc/passwd", false},
                   Case{"cp.json", false}, Case{"", false}}) {
        EXPECT_EQ(HttpClient::CheckUrl(c.url).empty(), c.allowed) << c.url;
    }
}

TEST_F(HttpClientTest, FetchesABodyAndFailsOnHttpErrors) {
    server.Route("/cp.json", {200, R"({"cp": []})"});
    auto ok = client.Get(server.Url("/cp.json"), limits);
    // No route is set for this path, so the server answers 404. That is a completed exchange with
    // a status, but it counts as a failure and leaves the body empty.
    auto missing = client.Get(server.Url("/missing"), limits);
    EXPECT_FALSE(ok->Done());  // nothing happens inside Get
    Finish(ok);
    Finish(missing);
    EXPECT_TRUE(ok->Succeeded()) << ok->Error();
    EXPECT_EQ(ok->Body(), R"({"cp": []})");
    EXPECT_EQ(ok->Status(), 200);
    EXPECT_FALSE(missing->Succeeded());
    EXPECT_EQ(missing->Status(), 404);
    EXPECT_EQ(missing->Error(), "HTTP 404");
    EXPECT_TRUE(missing->Body().empty());
    EXPECT_EQ(client.Active(), 0u);
}

TEST_F(HttpClientTest, RefusedAddressesAreNeverContacted) {
    auto request = client.Get("http://10.20.30.40/cp.json", limits);
    // Unlike an accepted request, a refused one is done as soon as Get returns, with no frame run,
    // and it never counts as active.
    EXPECT_TRUE(request->Done());
    EXPECT_NE(request->Error().find("refused"), std::string::npos) << request->Error();
    EXPECT_EQ(client.Active(), 0u);
}

TEST_F(HttpClientTest, RedirectsAreCheckedOneByOne) {
    server.Route("/moved", {302, "", server.Url("/cp.json")});
    server.Route("/cp.json", {200, "catalogue"});
    server.Route("/away", {302, "", "http://10.1.2.3/cp.json"});
    server.Route("/ftp", {301, "", "ftp://127.0.0.1/cp.json"});
    // Redirects to itself, so the redirect limit is what ends it.
    server.Route("/loop", {302, "", server.Url("/loop")});
    struct Case {
        const char* path;
        bool succeeds;
        const char* error;
    };
    for (Case c : {Case{"/moved", true, ""}, Case{"/away", false, "refused redirect"},
                   Case{"/ftp", false, "refused redirect"}, Case{"/loop", false, "too many redirects"}}) {
        auto request = client.Get(server.Url(c.path), limits);
        Finish(request);
        EXPECT_EQ(request->Succeeded(), c.succeeds) << c.path << ": " << request->Error();
        // Searching for an empty string matches at position 0, so the "/moved" row asks nothing of
        // the error text and rests on the Succeeded check.
        EXPECT_NE(request->Error().find(c.error), std::string::npos) << c.path << ": " << request->Error();
    }
    // The first request plus one for each redirect followed: the hop that would exceed
    // maxRedirects is not sent.
    EXPECT_EQ(server.Hits("/loop"), limits.maxRedirects + 1);
}

TEST_F(HttpClientTest, ABodyOverTheLimitFailsTheRequest) {
    limits.maxBytes = 100;
    // One byte over the limit against exactly the limit in the next route: 101 bytes fail and 100
    // pass, so maxBytes is inclusive.
    server.Route("/big", {200, std::string(101, 'x')});
    server.Route("/fits", {200, std::string(100, 'x')});
    auto big = client.Get(server.Url("/big"), limits);
    auto fits = client.Get(server.Url("/fits"), limits);
    Finish(big);
    Finish(fits);
    EXPECT_FALSE(big->Succeeded());
    EXPECT_NE(big->Error().find("larger than 100 bytes"), std::string::npos) << big->Error();
    EXPECT_TRUE(big->Body().empty());
    EXPECT_TRUE(fits->Succeeded()) << fits->Error();
}

TEST_F(HttpClientTest, ASlowAnswerRunsIntoTheTotalTimeOut) {
    limits.totalSeconds = 0.2;
    // The last field delays the answer by 1500 ms, far beyond the 0.2 s allowed.
    server.Route("/slow", {200, "late", "", 1500});
    auto request = client.Get(server.Url("/slow"), limits);
    Finish(request);
    EXPECT_FALSE(request->Succeeded());
    EXPECT_FALSE(request->Error().empty());
}

TEST_F(HttpClientTest, RedirectsShareOneTimeLimit) {
    // Three hops, each well inside the limit alone, together over it: the clock does not restart.
    limits.totalSeconds = 0.6;
    // Two hops take about 500 ms and the third would end at about 750 ms, so the 600 ms limit
    // strikes during the third. A clock restarted at each hop would see 250 ms each time and let
    // the request succeed.
    server.Route("/hop1", {302, "", server.Url("/hop2"), 250});
    server.Route("/hop2", {302, "", server.Url("/hop3"), 250});
    server.Route("/hop3", {200, "catalogue", "", 250});
    auto start = std::chrono::steady_clock::now();
    auto request = client.Get(server.Url("/hop1"), limits);
    Finish(request);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->Error(), "no answer within 0.6 s");
    // Leaves room for a slow machine while still showing that the request ended near its limit and
    // not at the 5 s deadline of Finish.
    EXPECT_LT(seconds, 1.5);
}

TEST(AtomicWriteTest, ReplacesTheFileWholeAndLeavesNoTemporaryBehind) {
    auto dir = std::filesystem::temp_directory_path() / ("tiptoe-atomic-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    // Puts an old file in place first, so the call has to replace existing content and not just
    // create a new file.
    std::ofstream(dir / "cp.json") << "old";
    ASSERT_TRUE(WriteFileAtomically(dir / "cp.json", "new", error)) << error;
    std::stringstream text;
    text << std::ifstream(dir / "cp.json").rdbuf();
    EXPECT_EQ(text.str(), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "cp.json.part"));
    // A folder that is not there: the old file elsewhere is untouched and the error names the place.
    EXPECT_FALSE(WriteFileAtomically(dir / "absent" / "cp.json", "x", error));
    EXPECT_NE(error.find("absent"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tiptoe
