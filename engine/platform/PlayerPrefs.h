#pragma once
// The process-wide preference facade the game code calls, in the shape of a platform "PlayerPrefs".
//
// The executable opens its PreferenceStore in the data folder and attaches it. While nothing is
// attached, values are kept in a store of this facade that lives in memory only: unit tests of game
// code can read and write without any file, and nothing they write outlives the process.
#include <string>
#include <string_view>

namespace tiptoe {

class PreferenceStore;

/// Static access to the attached preference store; main thread only.
class PlayerPrefs {
public:
    PlayerPrefs() = delete;

    /// Routes every call to `store` (not owned; detach with nullptr before destroying it). nullptr goes
    /// back to the in-memory store.
    static void Attach(PreferenceStore* store);
    /// The store calls go to: the attached one, or the in-memory one.
    static PreferenceStore& Store();

    /// The integer under `key`, or `defaultValue` when absent or holding text.
    static int GetInt(std::string_view key, int defaultValue = 0);
    /// Stores an integer under `key`; it is committed before this returns.
    static void SetInt(std::string_view key, int value);
    /// The text under `key`, or `defaultValue` when absent or holding an integer.
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    /// Stores a text under `key`; it is committed before this returns.
    static void SetString(std::string_view key, std::string_view value);
    /// True when `key` holds a value.
    static bool HasKey(std::string_view key);
    /// Asks the store to write everything to disk now.
    static void Save();

    /// While a Group lives, writes through the facade are committed together when it ends, so no
    /// kill can keep some of them and lose the others.
    class Group {
    public:
        Group();
        ~Group();
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;

    private:
        PreferenceStore* store_;
    };
};

}  // namespace tiptoe
