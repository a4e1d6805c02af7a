/*
 * Checks that the static PlayerPrefs calls go to whichever store is attached, and to a separate
 * in-memory store while nullptr is attached. Values must not cross between the two, and those
 * written to the attached store must be found when its file is opened again.
 */
#include "engine/platform/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/PreferenceStore.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

TEST(PlayerPrefsTest, GoesToTheAttachedStoreAndBackToMemory) {
    PlayerPrefs::Attach(nullptr);
    PlayerPrefs::SetInt("memory only", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("memory only"), 1);

    std::string pattern = (fs::temp_directory_path() / "tiptoe-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path file = fs::path(pattern) / "prefs.db";
    {
        auto store = PreferenceStore::Open(file);
        PlayerPrefs::Attach(store.get());
        EXPECT_FALSE(PlayerPrefs::HasKey("memory only"));
        EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 0);
        EXPECT_EQ(PlayerPrefs::GetString("TimeString"), "");
        PlayerPrefs::SetInt("Coins", 250);
        PlayerPrefs::SetString("TimeString", "479229");
        PlayerPrefs::Save();
        EXPECT_EQ(&PlayerPrefs::Store(), store.get());
        // PlayerPrefs was given a raw pointer and the unique_ptr frees the store at the end of
        // this block, so it is detached first.
        PlayerPrefs::Attach(nullptr);
    }
    // The memory store kept its value while the file store was attached.
    EXPECT_EQ(PlayerPrefs::GetInt("memory only"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));

    auto reopened = PreferenceStore::Open(file);
    EXPECT_EQ(reopened->GetInt("Coins", 0), 250);
    EXPECT_EQ(reopened->GetString("TimeString", ""), "479229");
    reopened.reset();
    fs::remove_all(pattern);
}

}  // namespace
}  // namespace tiptoe
