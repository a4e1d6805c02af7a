/*
 * Tests the preference store against real SQLite files in a temporary folder. Many tests write
 * through one store, close it and read through a second one, so that the answer comes from the
 * file and not from memory. Raw SQLite connections stand in for other programs that edit the file,
 * hold its write lock or leave a database of another shape. Bad files are expected to be moved
 * aside and replaced by a fresh store, while an unusable folder leaves a store that works in
 * memory only; captured log text confirms that such trouble is reported.
 */
#include "engine/platform/PreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

/// A fresh folder per test, removed afterwards.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tiptoe-store-XXXXXX").string();
        // mkdtemp creates the folder and writes its final name into pattern, so dir is set
        // afterwards. The store file itself is not created here.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir / "prefs.db";
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string ReadBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    /// Runs SQL on the file through a connection of its own, as another program would.
    static void RunSql(const fs::path& path, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        // On success error stays null, hence the fallback text; sqlite3_free accepts null as well.
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    /// The files the store moved aside, without their SQLite side files ("-wal", "-shm").
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::string name = entry.path().filename().string();
            // Side files are skipped so that a database moved together with its journal counts as
            // one.
            if (name.starts_with("prefs.db.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    fs::path dir;
    fs::path file;
};

TEST_F(PreferenceStoreTest, FreshStoreReadsDefaults) {
    // The capture starts before Open so that it covers opening too: a file that does not exist yet
    // is normal and must log nothing.
    LogCapture log;
    auto store = PreferenceStore::Open(file);
    EXPECT_FALSE(store->InMemory());
    EXPECT_EQ(store->File(), file);
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_EQ(store->GetInt("Coins", 1000), 1000);
    EXPECT_EQ(store->GetString("TimeString", "none"), "none");
    EXPECT_TRUE(log.Text().empty()) << log.Text();
}

TEST_F(PreferenceStoreTest, KeysAreCaseSensitiveAndIntAndTextDoNotMix) {
    {
        // The inner scope closes this store, so everything below is read back from the file.
        auto store = PreferenceStore::Open(file);
        store->SetInt("Coins", 1);
        store->SetInt("coins", 2);
        store->SetString("COINS", "3");
        // The key is first text and then a number. The second write must replace the first, not
        // leave both kinds stored under one name.
        store->SetString("swap", "text first");
        store->SetInt("swap", 7);
    }
    auto store = PreferenceStore::Open(file);
    EXPECT_EQ(store->GetInt("Coins", -1), 1);
    EXPECT_EQ(store->GetInt("coins", -1), 2);
    // Text that looks like a number is still text.
    EXPECT_EQ(store->GetInt("COINS", -1), -1);
    EXPECT_EQ(store->GetString("COINS", ""), "3");
    EXPECT_EQ(store->GetString("Coins", "default"), "default");
    EXPECT_TRUE(store->HasKey("COINS"));
    EXPECT_FALSE(store->HasKey("CoinS"));
    // The latest write decides the kind.
    EXPECT_EQ(store->GetInt("swap", -1), 7);
    EXPECT_EQ(store->GetString("swap", "default"), "default");
}

TEST_F(PreferenceStoreTest, AnyKeyAndValueBytesSurviveReopen) {
    struct Case {
        std::string key;
        int number;
        std::string text;
    };
    // Strings with an embedded NUL are built with an explicit length, since a plain literal would
    // end at the NUL: "nul\0inside" is 10 bytes, not 3. The quotes and SQL fragments must be
    // stored as plain data.
    const std::vector<Case> cases = {
        {"plain", 0, ""},
        {"it's \"quoted\"", INT_MIN, "it's"},
        {"a;b", INT_MAX, ";"},
        {"x'); DROP TABLE prefs; --", -1, "'); DELETE FROM prefs; --"},
        {"ключ 鍵 🔑", 42, "значение 値"},
        {std::string("nul\0inside", 10), 5, std::string("v\0w", 3)},
        {"", 9, "empty key"},
        {std::string(5000, 'k'), 1, std::string(100000, 'v')},
    };
    {
        auto store = PreferenceStore::Open(file);
        for (const Case& c : cases) {
            // A key holds only one kind of value, so the prefixes keep the text write from
            // replacing the number.
            store->SetInt("int " + c.key, c.number);
            store->SetString("text " + c.key, c.text);
        }
    }
    auto store = PreferenceStore::Open(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.substr(0, 40));
        // Neither 12345 nor "missing" is among the stored values, so a lost entry cannot pass by
        // way of its default.
        EXPECT_EQ(store->GetInt("int " + c.key, 12345), c.number);
        EXPECT_EQ(store->GetString("text " + c.key, "missing"), c.text);
    }
    // A key that differs only after an embedded NUL is a different key.
    EXPECT_FALSE(store->HasKey("int nul"));
}

TEST_F(PreferenceStoreTest, SaveLeavesEverythingInTheMainFile) {
    // This store stays open while the file is copied, so it is Save, and not closing, that must
    // bring the values into the main file.
    auto store = PreferenceStore::Open(file);
    store->SetInt("Coins", 1234);
    store->SetString("TimeString", "479229");
    store->Save();
    // A copy of the main file alone, without its journal, must hold the values.
    fs::path copy = dir / "copy.db";
    fs::copy_file(file, copy);
    auto reopened = PreferenceStore::Open(copy);
    EXPECT_EQ(reopened->GetInt("Coins", 0), 1234);
    EXPECT_EQ(reopened->GetString("TimeString", ""), "479229");
}

// SQLite takes a file of zero length for a new database, so it must not be treated as damaged or
// moved aside.
TEST_F(PreferenceStoreTest, EmptyFileIsAFreshStore) {
    WriteBytes(file, "");
    LogCapture log;
    auto store = PreferenceStore::Open(file);
    store->SetInt("Coins", 3);
    EXPECT_FALSE(store->InMemory());
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_FALSE(log.Contains("moved aside")) << log.Text();
}

/// Makes a file at the path that cannot serve as the store.
struct BadFile {
    // Used as the last part of the test's name, so it must be unique and made of characters
    // GoogleTest allows there.
    const char* name;
    void (*make)(const fs::path& file);
};

class BadStoreFileTest : public PreferenceStoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadStoreFileTest, IsSetAsideWithAWarningAndAFreshStoreStarts) {
    GetParam().make(file);
    // A folder has no bytes to compare, so original stays empty for it and the comparison below is
    // skipped.
    std::string original = fs::is_regular_file(file) ? ReadBytes(file) : "";

    LogCapture log;
    auto store = PreferenceStore::Open(file);
    ASSERT_FALSE(store->InMemory()) << log.Text();
    std::vector<fs::path> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains(file.string())) << log.Text();
    EXPECT_TRUE(log.Contains("moved aside to " + aside[0].string())) << log.Text();
    // Nothing is lost: the bad file is kept byte for byte.
    if (!original.empty()) {
        EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the file moved aside differs from the original";
    }

    // The file with the other layout holds a Coins row of 5, so this also checks that nothing is
    // carried over from the bad file.
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_EQ(store->GetInt("Coins", 1000), 1000);
    store->SetInt("Coins", 77);
    // Closing and opening again shows that the fresh store is a working file at the original path,
    // which is not moved aside a second time.
    store.reset();
    LogCapture second;
    EXPECT_EQ(PreferenceStore::Open(file)->GetInt("Coins", 0), 77);
    EXPECT_FALSE(second.Contains("moved aside")) << second.Text();
}

// The bytes are the same on every run and start 0, 138, 25, which does not match the header of a
// SQLite file. The largest product, 8191 * 7919 = 64864529, fits an int.
void MakeGarbage(const fs::path& file) {
    std::string bytes;
    for (int i = 0; i < 8192; ++i) bytes.push_back(static_cast<char>((i * 7919) % 251));
    std::ofstream(file, std::ios::binary) << bytes;
}

// A sound SQLite database without the prefs table, so the store has to look at the tables and not
// just at whether SQLite can open the file.
void MakeForeignDatabase(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The table name matches but its columns do not: it has name and value, where the store's table
// has key and int_value. Checking the table name alone would accept it.
void MakeOtherLayoutUnderOurName(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE prefs(name TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('Coins', 5);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

/// A real store of several pages, three of which are then overwritten.
void MakeDamagedStore(const fs::path& file) {
    {
        // 400 values of 200 characters come to 80000 bytes, far past the region overwritten below.
        // The scope closes the store first so that the damage is done to a finished file.
        auto store = PreferenceStore::Open(file);
        for (int i = 0; i < 400; ++i) store->SetString("key_" + std::to_string(i), std::string(200, 'x'));
    }
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    // Opening for both reading and writing keeps the existing content. The junk covers bytes 4096
    // to 16383, which leaves the SQLite header at the start intact, so the damage lies deeper than
    // the header.
    io.seekp(4096);
    std::string junk(3 * 4096, '\x5a');
    io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

void MakeTruncatedStore(const fs::path& file) {
    {
        auto store = PreferenceStore::Open(file);
        for (int i = 0; i < 400; ++i) store->SetString("key_" + std::to_string(i), std::string(200, 'x'));
    }
    // The extra 100 bytes make the cut fall inside a page instead of on a page boundary. The
    // header survives, but about half of the content is gone.
    fs::resize_file(file, fs::file_size(file) / 2 + 100);
}

// A folder cannot be opened as a database, yet it can be renamed, so it is moved aside like a bad
// file.
void MakeDirectory(const fs::path& file) {
    fs::create_directory(file);
}

// Each entry runs the whole test once, and the lambda names the run after the entry, for example
// "Garbage", instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Files, BadStoreFileTest,
                         ::testing::Values(BadFile{"Garbage", MakeGarbage},
                                           BadFile{"ForeignDatabase", MakeForeignDatabase},
                                           BadFile{"OtherLayout", MakeOtherLayoutUnderOurName},
                                           BadFile{"DamagedPages", MakeDamagedStore},
                                           BadFile{"Truncated", MakeTruncatedStore},
                                           BadFile{"Directory", MakeDirectory}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, GarbageWithAJournalMovesBothAside) {
    MakeGarbage(file);
    fs::path journal = file;
    // SQLite looks for a write-ahead log under the database's name plus "-wal". Left in place,
    // this one would sit beside the fresh store and be taken for its own.
    journal += "-wal";
    WriteBytes(journal, "not a journal either");
    LogCapture log;
    auto store = PreferenceStore::Open(file);
    EXPECT_FALSE(store->InMemory());
    std::vector<fs::path> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // The journal must carry the new name of the moved database plus "-wal", so that the two still
    // belong together.
    fs::path asideJournal = aside[0];
    asideJournal += "-wal";
    EXPECT_EQ(ReadBytes(asideJournal), "not a journal either");
    // The fresh store did not pick up the old journal.
    EXPECT_FALSE(store->HasKey("Coins"));
}

TEST_F(PreferenceStoreTest, UnusableFolderFallsBackToMemoryWithAnError) {
    // SQLite can create a file but not its parent folders, so opening fails here. The last check
    // shows that the store does not create the path either.
    fs::path missing = dir / "no" / "such" / "prefs.db";
    LogCapture log;
    auto store = PreferenceStore::Open(missing);
    EXPECT_TRUE(store->InMemory());
    EXPECT_TRUE(log.Contains(missing.string())) << log.Text();
    EXPECT_TRUE(log.Contains("kept in memory only")) << log.Text();
    // Callers need no special case for the fallback: writing, saving and reading back work as
    // usual for as long as this store lives.
    store->SetInt("Coins", 5);
    store->Save();
    EXPECT_EQ(store->GetInt("Coins", 0), 5);
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(PreferenceStoreTest, FailedWritesAreKeptAndRetriedUntilTheyLand) {
    auto store = PreferenceStore::Open(file);
    store->SetInt("Coins", 1);

    // Another program holds the write lock, so our writes fail as they would on a full or locked disk.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without changing any data, and holds it until
    // the COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture log;
        store->SetInt("Coins", 2);
        EXPECT_TRUE(log.Contains("\"Coins\"")) << log.Text();
        EXPECT_TRUE(log.Contains(file.string())) << log.Text();
        // The store answers with the newest value, although the file still holds 1.
        EXPECT_EQ(store->GetInt("Coins", 0), 2);
        EXPECT_EQ(store->UnsavedCount(), 1u);
        // The lock is still held, so this retry fails too. The value must stay pending, and it
        // still counts as one.
        store->Save();
        EXPECT_EQ(store->UnsavedCount(), 1u);
    }
    // The commit has nothing to write and only releases the lock, after which Save can land the
    // waiting value.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    store->Save();
    EXPECT_EQ(store->UnsavedCount(), 0u);

    // Failing again, then closing the store once the lock is gone, still lands the value.
    sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    store->SetString("TimeString", "86400");
    EXPECT_EQ(store->UnsavedCount(), 1u);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Save is not called this time, so closing the store has to write the pending value itself.
    store.reset();

    auto reopened = PreferenceStore::Open(file);
    EXPECT_EQ(reopened->GetInt("Coins", 0), 2);
    EXPECT_EQ(reopened->GetString("TimeString", ""), "86400");
}

TEST_F(PreferenceStoreTest, ValueBeyond32BitsReadsAsDefaultAndStaysInTheFile) {
    // The temporary store is destroyed at the end of this statement, so it is closed before the
    // SQL below edits the row.
    PreferenceStore::Open(file)->SetInt("Coins", 1);
    RunSql(file, "UPDATE prefs SET int_value = 5000000000 WHERE key = 'Coins'");
    {
        LogCapture log;
        auto store = PreferenceStore::Open(file);
        EXPECT_TRUE(log.Contains("\"Coins\"")) << log.Text();
        // 5000000000 is above INT_MAX, 2147483647. Cutting it to 32 bits would give 705032704, a
        // believable but wrong amount, so the caller's default is returned instead.
        EXPECT_EQ(store->GetInt("Coins", 1000), 1000);
        EXPECT_TRUE(AsideFiles().empty());
    }
    // The store hides the value, so the row is read directly. This happens after the store has
    // closed, which also covers anything it might write while closing.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT int_value FROM prefs WHERE key = 'Coins'", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(stmt, 0), 5000000000LL);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(PreferenceStoreTest, AGroupOfWritesReachesTheFileTogetherAtItsOutermostEnd) {
    auto store = PreferenceStore::Open(file);
    ASSERT_FALSE(store->InMemory());
    store->SetInt("before", 1);
    // Groups nest: this opens the first level and the next BeginGroup a second. The first EndGroup
    // only goes back to level one, and the second one commits both writes.
    store->BeginGroup();
    store->SetInt("level", 4);
    store->BeginGroup();
    store->SetInt("coins", 1100);
    store->EndGroup();
    // Read at once by the game, but not yet in the file another program (or the next launch) reads.
    EXPECT_EQ(store->GetInt("coins", 0), 1100);
    // A second store on the same file sees only what has been committed, so it gets its default
    // for "level" but finds "before", which was written ahead of the group.
    EXPECT_EQ(PreferenceStore::Open(file)->GetInt("level", -1), -1) << "the inner end commits nothing";
    EXPECT_EQ(PreferenceStore::Open(file)->GetInt("before", -1), 1);
    store->EndGroup();
    // Both values must appear after the one outer end, since a group lands as a whole.
    auto reader = PreferenceStore::Open(file);
    EXPECT_EQ(reader->GetInt("level", -1), 4);
    EXPECT_EQ(reader->GetInt("coins", -1), 1100);
    store->EndGroup();  // one end too many does nothing
    store->SetInt("after", 2);
    // If the extra end had upset the nesting, this write could still be waiting for a group to
    // close, and a second store would read -1.
    EXPECT_EQ(PreferenceStore::Open(file)->GetInt("after", -1), 2) << "writes commit one by one again";
}

}  // namespace
}  // namespace tiptoe
