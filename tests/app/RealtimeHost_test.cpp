// The app's host without a window: every subsystem but the renderer, and screenshots refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/RealtimeHost.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/QualitySettings.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

TEST(RealtimeHost, HeadlessDrawsNothingRefusesScreenshotsAndSetsItsWorldsQuality) {
    // Never handed to the host. Its level staying at 2 while the host's world goes to 0 shows that
    // options.quality is applied per world, not globally.
    World other;
    World world;
    std::string error;
    HostOptions options;
    options.headless = true;
    options.quality = 0;
    auto host = RealtimeHost::Create(world, options, error);
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->Headless());
    EXPECT_EQ(host->GetRenderer(), nullptr);
    EXPECT_EQ(QualitySettings::GetQualityLevel(world), 0);
    EXPECT_EQ(QualitySettings::GetQualityLevel(other), 2);
    // Starts before the call it watches: the refusal has to show in the log as well as in the
    // false result and the absent file.
    LogCapture log;
    EXPECT_FALSE(host->Screenshot(fs::temp_directory_path() / "never.png"));
    EXPECT_TRUE(log.Contains("headless"));
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "never.png"));
}

}  // namespace
}  // namespace tiptoe
