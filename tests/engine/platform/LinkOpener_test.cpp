// The link opener: which links it takes, and that a web link reaches the desktop's opener as one
// argument, never through a shell; a store link is only logged.
#include "engine/platform/LinkOpener.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace tiptoe {
namespace {

TEST(LinkOpenerTest, OnlyHttpsAndStoreLinksAreTaken) {
    using Kind = LinkOpener::Kind;
    const std::pair<const char*, Kind> cases[] = {
        {"https://example.org/privacy", Kind::Web},
        {"market://details?id=com.example.game", Kind::Store},
        {"market://search?q=x", Kind::Store},
        {"http://example.org", Kind::Refused},
        {"file:///etc/passwd", Kind::Refused},
        {"https://example.org/a b", Kind::Refused},
        {"https://", Kind::Refused},
        {"; rm -rf /", Kind::Refused},
        {"", Kind::Refused},
    };
    for (auto [link, kind] : cases) {
        std::string why;
        EXPECT_EQ(LinkOpener::Classify(link, why), kind) << link;
        EXPECT_EQ(why.empty(), kind != Kind::Refused) << link;
    }
}

/// A desktop session whose opener is a script that writes its arguments, one a line, into a file.
class FakeDesktop {
public:
    FakeDesktop() {
        dir_ = std::filesystem::temp_directory_path() / ("tiptoe-opener-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" +
                                                (dir_ / "args").string() + "\"\n";
        std::filesystem::permissions(dir_ / "xdg-open", std::filesystem::perms::owner_all);
        Save("PATH");
        Save("DISPLAY");
        ::setenv("PATH", (dir_.string() + ":/usr/bin:/bin").c_str(), 1);
        ::setenv("DISPLAY", ":99", 1);
    }
    ~FakeDesktop() {
        for (auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        std::filesystem::remove_all(dir_);
    }
    /// What the opener was given, waiting up to two seconds for it to run; "" when it never ran.
    std::string Arguments() const {
        for (int i = 0; i < 200; ++i) {
            std::ifstream in(dir_ / "args");
            std::stringstream text;
            text << in.rdbuf();
            if (!text.str().empty()) return text.str();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }

private:
    void Save(const std::string& name) {
        const char* v = std::getenv(name.c_str());
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::filesystem::path dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(LinkOpenerTest, AWebLinkGoesToTheOpenerAsOneArgument) {
    FakeDesktop desktop;
    // Shell characters stay part of the one argument: no shell ever sees them.
    EXPECT_TRUE(LinkOpener::Open("https://example.org/p?a=1&b=$(id)"));
    EXPECT_EQ(desktop.Arguments(), "https://example.org/p?a=1&b=$(id)\n");
}

TEST(LinkOpenerTest, AStoreLinkIsLoggedAndNothingIsOpened) {
    FakeDesktop desktop;
    LogCapture log;
    EXPECT_FALSE(LinkOpener::Open("market://details?id=com.example.game"));
    EXPECT_TRUE(log.Contains("market://details?id=com.example.game")) << log.Text();
    EXPECT_FALSE(LinkOpener::Open("javascript:alert(1)"));
    EXPECT_TRUE(log.Contains("not opened")) << log.Text();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(desktop.Arguments(), "") << "the opener ran";
}

}  // namespace
}  // namespace tiptoe
