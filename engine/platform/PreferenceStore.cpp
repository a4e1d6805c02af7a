#include "engine/platform/PreferenceStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <system_error>

#include "engine/core/ConfinedPath.h"
#include "engine/core/Log.h"
#include "engine/platform/BrowserStorage.h"

namespace tiptoe {
namespace {

// The one table. Trade-off: two typed columns rather than one untyped column whose SQLite storage class
// is the tag, or a separate tag column. With two columns the kind of each value is plain in the schema
// and in any SQLite tool, the CHECK refuses a row with both or neither set, and INTEGER affinity keeps a
// hand-typed "5" an integer. The cost is one NULL per row, nothing for a store of a few dozen keys.
// WITHOUT ROWID: the key is the only index, so rows live in the key's B-tree directly.
constexpr const char* kSchema =
    "CREATE TABLE prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " int_value INTEGER,"
    " text_value TEXT,"
    " CHECK ((int_value IS NULL) != (text_value IS NULL))"
    ") WITHOUT ROWID;"
    "PRAGMA user_version = 1;";

// Durability trade-off, measured with tools/bench_store on an ext4 virtual disk: synchronous=FULL fsyncs
// the journal on every commit, a median of about 290 us per SetInt, well above the 100 us a write may
// take; synchronous=NORMAL measured about 14 us. In WAL mode NORMAL still commits every write into the
// journal before the setter returns, so a killed or crashed process loses nothing
// (tests/engine/platform/PreferenceStoreCrash_test.cpp kills a writer mid-loop to check this); only an
// operating-system crash or power cut may roll back the last few writes, and the file stays consistent
// even then. Save() checkpoints, and a checkpoint syncs, so a write followed by Save() is on the disk.
// The price of NORMAL is paid at SQLite's automatic checkpoint (every 1000 journal pages): that write
// syncs and takes milliseconds.
constexpr const char* kSynchronous = "PRAGMA synchronous = NORMAL";

// Another process holding the write lock (a second copy of the game) is waited for this long before a
// write gives up, logs and keeps the value for the next Save().
constexpr int kBusyTimeoutMs = 100;

/// A prepared statement finalized on scope exit.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Prepared() const { return rc_ == SQLITE_OK; }
    int Step() { return rc_ = sqlite3_step(stmt_); }
    int Code() const { return rc_; }
    sqlite3_stmt* Get() const { return stmt_; }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

/// True when an SQLite error means the file itself cannot serve as our store (rather than a passing
/// condition such as a lock held by another process, which must never get the file moved aside).
bool MeansBadFile(int code) {
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_FORMAT:
            return true;
        default:
            return false;
    }
}

std::string ErrorText(sqlite3* db, int code) {
    return db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(code));
}

std::string LocalStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

/// Renames `file` and its SQLite side files to "<name>.corrupt-<timestamp>..." so that nothing in them is
/// lost and a fresh store can take the name. Returns the new main path, or empty with `error` set.
std::filesystem::path SetAside(const std::filesystem::path& file, std::string& error) {
    namespace fs = std::filesystem;
    std::string base = file.filename().string() + ".corrupt-" + LocalStamp();
    fs::path aside = file.parent_path() / base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = file.parent_path() / (base + "-" + std::to_string(n));
    }
    fs::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    // A journal left behind would be replayed into the fresh file; it belongs with the file moved aside
    // (SQLite pairs "<db>-wal" with "<db>", so the moved copy still opens with its journal).
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path side = file;
        side += suffix;
        if (!fs::exists(fs::symlink_status(side, ec))) continue;
        fs::path sideAside = aside;
        sideAside += suffix;
        fs::rename(side, sideAside, ec);
        if (ec) {
            error = "cannot move " + side.string() + ": " + ec.message();
            return {};
        }
    }
    return aside;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {}

PreferenceStore::~PreferenceStore() {
    if (db_ && !unsaved_.empty()) Save();
    Close();
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore({}));
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::filesystem::path& file) {
    auto store = std::unique_ptr<PreferenceStore>(new PreferenceStore(file));
    std::string reason;
    bool fileIsBad = false;
    if (store->TryOpen(reason, fileIsBad)) return store;
    if (fileIsBad) {
        std::string moveError;
        std::filesystem::path aside = SetAside(file, moveError);
        if (!aside.empty()) {
            Log::Warning("Saved progress store " + file.string() + " is unreadable or corrupt (" + reason +
                         "); it was moved aside to " + aside.string() + " and a fresh store was started");
            if (store->TryOpen(reason, fileIsBad)) return store;
        } else {
            reason += "; moving it aside failed: " + moveError;
        }
    }
    Log::Error("Saved progress store " + file.string() + " cannot be used (" + reason +
               "); progress made in this session is kept in memory only and will not be saved");
    return store;
}

bool PreferenceStore::TryOpen(std::string& reason, bool& fileIsBad) {
    fileIsBad = false;
    // Leaves the store closed and empty, with the reason, whenever a step fails.
    auto fail = [&](int code, std::string text) {
        fileIsBad = MeansBadFile(code);
        reason = std::move(text);
        Close();
        values_.clear();
        return false;
    };

    std::error_code ec;
    bool empty = true;
    // SQLite would wait for ever on a FIFO and cannot use a folder: such a thing is set aside like a
    // corrupt file.
    if (std::string kind = NonRegularKind(file_); !kind.empty()) return fail(SQLITE_NOTADB, "it is " + kind + ", not a file");
    if (std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) {
        int code = SQLITE_OK;
        if (!Check(empty, code, reason)) return fail(code, reason);
    }

    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A missing folder lands here: not a bad file, as there is nothing to move aside.
    if (rc != SQLITE_OK) return fail(SQLITE_OK, ErrorText(db_, rc));
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    if (empty) {
        std::string sql = std::string("BEGIN;") + kSchema + "COMMIT;";
        char* message = nullptr;
        rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
        std::string text = message ? message : ErrorText(db_, rc);
        sqlite3_free(message);
        if (rc != SQLITE_OK) return fail(rc, "cannot create the preferences table: " + text);
    }
    bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
    if (!readOnly) {
        Statement wal(db_, "PRAGMA journal_mode = WAL");
        if (!wal.Prepared() || wal.Step() != SQLITE_ROW) return fail(wal.Code(), ErrorText(db_, wal.Code()));
        if (wal.Text(0) != "wal") {
            Log::Warning("Saved progress store " + file_.string() + " runs without a write-ahead journal (" +
                         wal.Text(0) + ")");
        }
        sqlite3_exec(db_, kSynchronous, nullptr, nullptr, nullptr);
    }

    auto prepare = [&](const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    };
    rc = prepare("INSERT OR REPLACE INTO prefs(key, int_value, text_value) VALUES(?1, ?2, NULL)", &putInt_);
    if (rc == SQLITE_OK) {
        rc = prepare("INSERT OR REPLACE INTO prefs(key, int_value, text_value) VALUES(?1, NULL, ?2)",
                     &putText_);
    }
    if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));

    Statement rows(db_, "SELECT key, int_value, text_value FROM prefs");
    if (!rows.Prepared()) return fail(rows.Code(), ErrorText(db_, rows.Code()));
    while (rows.Step() == SQLITE_ROW) {
        std::string key = rows.Text(0);
        if (sqlite3_column_type(rows.Get(), 1) == SQLITE_INTEGER) {
            sqlite3_int64 number = sqlite3_column_int64(rows.Get(), 1);
            if (number >= INT_MIN && number <= INT_MAX) {
                values_.insert_or_assign(std::move(key), static_cast<int>(number));
                continue;
            }
        } else if (sqlite3_column_type(rows.Get(), 2) == SQLITE_TEXT) {
            values_.insert_or_assign(std::move(key), rows.Text(2));
            continue;
        }
        // Left in the file untouched; reads give the caller's default until the key is written again.
        Log::Warning("Saved progress store " + file_.string() + ": the value of \"" + key +
                     "\" is neither a 32-bit integer nor a text; it reads as its default");
    }
    if (rows.Code() != SQLITE_DONE) return fail(rows.Code(), ErrorText(db_, rows.Code()));

    if (readOnly) {
        Log::Warning("Saved progress store " + file_.string() +
                     " is read-only; changes made in this session will not be saved");
    }
    return true;
}

bool PreferenceStore::Check(bool& empty, int& code, std::string& reason) const {
    // A read-only connection: a file that turns out not to be ours is left exactly as it was, journal
    // included, for it to be moved aside whole.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    auto done = [&](int failure, std::string text) {
        code = failure;
        reason = std::move(text);
        sqlite3_close_v2(db);
        return failure == SQLITE_OK;
    };
    if (rc != SQLITE_OK) return done(rc, ErrorText(db, rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // The first read of the file: "file is not a database" shows here.
    {
        Statement count(db, "SELECT count(*) FROM sqlite_master");
        if (!count.Prepared() || count.Step() != SQLITE_ROW)
            return done(count.Code(), ErrorText(db, count.Code()));
        empty = sqlite3_column_int(count.Get(), 0) == 0;
    }
    {
        Statement check(db, "PRAGMA quick_check(1)");
        if (!check.Prepared() || check.Step() != SQLITE_ROW)
            return done(check.Code(), ErrorText(db, check.Code()));
        if (std::string result = check.Text(0); result != "ok") {
            // Kept on one log line.
            std::replace(result.begin(), result.end(), '\n', ' ');
            return done(SQLITE_CORRUPT, "integrity check failed: " + result);
        }
    }
    if (!empty) {
        // An SQLite file of some other program, or of a layout this game does not know.
        Statement ours(db, "SELECT key, int_value, text_value FROM prefs LIMIT 0");
        if (!ours.Prepared())
            return done(SQLITE_FORMAT, "not a preferences store: " + ErrorText(db, ours.Code()));
    }
    return done(SQLITE_OK, {});
}

void PreferenceStore::Close() {
    // A group left open must not take its writes with it.
    if (inTransaction_) {
        groupDepth_ = 1;
        EndGroup();
    }
    sqlite3_finalize(putInt_);
    sqlite3_finalize(putText_);
    putInt_ = nullptr;
    putText_ = nullptr;
    // The last connection to close checkpoints the journal into the main file and removes it.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* number = std::get_if<int>(&it->second);
    return number ? *number : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const std::string* text = std::get_if<std::string>(&it->second);
    return text ? *text : std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::map<std::string, std::string> PreferenceStore::Entries() const {
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : values_)
        out[key] = value.index() == 0 ? "i:" + std::to_string(std::get<int>(value)) : "s:" + std::get<std::string>(value);
    return out;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    Write(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Write(key, std::string(value));
}

void PreferenceStore::Write(std::string_view key, Value value) {
    auto it = values_.find(key);
    // Writing what the file already holds would only cost a commit.
    if (it != values_.end() && it->second == value && unsaved_.find(key) == unsaved_.end()) return;
    if (it == values_.end()) it = values_.emplace(std::string(key), Value{}).first;
    it->second = std::move(value);
    if (!db_) return;

    const std::string& storedKey = it->first;
    std::string error;
    if (WriteToFile(storedKey, it->second, error)) {
        if (auto pending = unsaved_.find(storedKey); pending != unsaved_.end()) unsaved_.erase(pending);
        if (inTransaction_) {
            groupKeys_.insert(storedKey);
        } else {
            PersistDataFolder();
        }
        return;
    }
    unsaved_.insert(storedKey);
    Log::Error("Could not save \"" + storedKey + "\" to " + file_.string() + ": " + error +
               " (the value is kept for this session and saving is retried on the next Save)");
}

bool PreferenceStore::WriteToFile(const std::string& key, const Value& value, std::string& error) {
    sqlite3_stmt* stmt = std::holds_alternative<int>(value) ? putInt_ : putText_;
    // Keys and values are always bound, never put into SQL text; lengths are explicit so that any
    // bytes (quotes, semicolons, NUL) arrive unchanged.
    sqlite3_bind_text(stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* number = std::get_if<int>(&value)) {
        sqlite3_bind_int(stmt, 2, *number);
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_text(stmt, 2, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

void PreferenceStore::BeginGroup() {
    if (groupDepth_++ > 0 || !db_) return;
    char* error = nullptr;
    inTransaction_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, &error) == SQLITE_OK;
    if (!inTransaction_) {
        // Each write of the group then commits on its own, as outside a group.
        Log::Error("Could not group writes to " + file_.string() + ": " + (error ? error : "unknown error"));
    }
    sqlite3_free(error);
}

void PreferenceStore::EndGroup() {
    if (groupDepth_ == 0 || --groupDepth_ > 0 || !inTransaction_) return;
    inTransaction_ = false;
    char* error = nullptr;
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, &error) != SQLITE_OK) {
        Log::Error("Could not save " + std::to_string(groupKeys_.size()) + " grouped value(s) to " +
                   file_.string() + ": " + (error ? error : "unknown error") +
                   " (kept for this session; retried on the next Save)");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        unsaved_.insert(groupKeys_.begin(), groupKeys_.end());
    } else {
        PersistDataFolder();
    }
    sqlite3_free(error);
    groupKeys_.clear();
}

void PreferenceStore::Save() {
    if (!db_) return;
    std::string error;
    for (auto it = unsaved_.begin(); it != unsaved_.end();) {
        auto value = values_.find(*it);
        if (value != values_.end() && WriteToFile(*it, value->second, error)) {
            it = unsaved_.erase(it);
        } else {
            ++it;
        }
    }
    if (!unsaved_.empty()) {
        Log::Error("Could not save " + std::to_string(unsaved_.size()) + " changed value(s) to " +
                   file_.string() + ": " + error + " (kept for this session; retried on the next Save)");
        return;
    }
    // Inside a group the journal is checkpointed by the next Save after it.
    if (inTransaction_) return;
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        Log::Error("Could not checkpoint saved progress store " + file_.string() + ": " +
                   sqlite3_errmsg(db_));
    }
}

}  // namespace tiptoe
