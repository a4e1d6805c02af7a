#pragma once
// The persistent key-value preference store: integer and text values under case-sensitive keys, kept in
// one SQLite file in the user's data folder.
//
// Durability: the file runs in WAL mode and every write is its own committed transaction, so whatever a
// setter has returned from survives the process being killed. Reads come from an in-memory copy of the
// table loaded at open (the store holds tens of keys), so a read never touches the disk.
//
// Bad files never stop play: a file that is unreadable or not ours is moved aside and a fresh store is
// started; when no file can be used at all the store keeps its values in memory for the session.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace tiptoe {

/// One SQLite-backed key-value store; use from the main thread only.
class PreferenceStore {
public:
    /// The file name the executable uses inside the data folder.
    static constexpr std::string_view DefaultFileName = "prefs.db";

    /// Opens or creates the store in `file`; never fails (a bad file is set aside, see the file comment).
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file);
    /// A store that lives in memory only (tests, and the fallback when no file can be used).
    static std::unique_ptr<PreferenceStore> OpenInMemory();

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// The integer under `key`, or `defaultValue` when the key is absent or holds text.
    int GetInt(std::string_view key, int defaultValue) const;
    /// Stores an integer under `key` (replacing text stored there) and commits it.
    void SetInt(std::string_view key, int value);
    /// The text under `key`, or `defaultValue` when the key is absent or holds an integer.
    std::string GetString(std::string_view key, std::string_view defaultValue) const;
    /// Stores a text under `key` (replacing an integer stored there) and commits it.
    void SetString(std::string_view key, std::string_view value);
    /// True when `key` holds a value of either kind.
    bool HasKey(std::string_view key) const;
    /// Every key with its value as text, "i:" before an integer and "s:" before a text (tools that
    /// compare one store with another).
    std::map<std::string, std::string> Entries() const;
    /// Retries writes that failed earlier and checkpoints the journal into the main file.
    void Save();
    /// Opens a group of writes: everything written until the matching EndGroup is committed in one
    /// transaction, so a killed process keeps all of it or none. Groups nest; the outermost commits.
    /// Reads see every write at once, as outside a group.
    void BeginGroup();
    void EndGroup();

    /// The file this store was asked to use (also when it fell back to memory).
    const std::filesystem::path& File() const { return file_; }
    /// True when values are kept in memory only and will not outlive the process.
    bool InMemory() const { return db_ == nullptr; }
    /// Number of keys whose latest value is not yet in the file (a write failed; Save retries).
    std::size_t UnsavedCount() const { return unsaved_.size(); }

private:
    using Value = std::variant<int, std::string>;

    explicit PreferenceStore(std::filesystem::path file);
    /// Opens, checks and loads the file; on failure returns false with the reason and whether the
    /// reason means the file itself is bad (and so should be set aside).
    bool TryOpen(std::string& reason, bool& fileIsBad);
    /// Reads an existing file without changing it: true when it is our store or holds no tables
    /// (`empty`); otherwise false with an SQLite result `code` and the reason.
    bool Check(bool& empty, int& code, std::string& reason) const;
    void Close();
    void Write(std::string_view key, Value value);
    bool WriteToFile(const std::string& key, const Value& value, std::string& error);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    // Prepared once; a write is then a bind, a step and a reset.
    sqlite3_stmt* putInt_ = nullptr;
    sqlite3_stmt* putText_ = nullptr;
    // Heterogeneous lookup (std::less<>) so string_view keys find without a copy.
    std::map<std::string, Value, std::less<>> values_;
    // Keys whose latest value is only in `values_` because writing it failed.
    std::set<std::string, std::less<>> unsaved_;
    // Open groups, whether the outermost one holds an SQLite transaction, and the keys written in it
    // (marked unsaved should its commit fail).
    int groupDepth_ = 0;
    bool inTransaction_ = false;
    std::set<std::string, std::less<>> groupKeys_;
};

}  // namespace tiptoe
