// Measures the preference store's write latency: every SetInt and SetString is one committed transaction.
// In the same run, the same SQLite statements without the store around them (same schema, WAL journal,
// synchronous=NORMAL, one prepared INSERT OR REPLACE per write), so the store's own cost is a ratio.
//
//   bench_store [--dir DIR] [--n COUNT]
//
// Without --dir the store lives in a fresh folder under the system temp folder, removed afterwards; pass
// --dir to measure on the disk the data folder is really on. Goal: median under 100 microseconds.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "engine/platform/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

/// Prints median, 90th percentile and maximum of the samples in microseconds; returns the median.
double Report(const char* name, std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))];
    };
    std::printf("store %s: median_us=%.1f p90_us=%.1f max_us=%.1f n=%zu\n", name, at(0.5), at(0.9),
                micros.back(), micros.size());
    return at(0.5);
}

/// The reference: the store's table and settings on a bare SQLite connection.
class BareStore {
public:
    explicit BareStore(const fs::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) return;
        sqlite3_busy_timeout(db_, 100);
        sqlite3_exec(db_,
                     "BEGIN;CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT,"
                     " CHECK ((int_value IS NULL) != (text_value IS NULL))) WITHOUT ROWID;"
                     "PRAGMA user_version = 1;COMMIT;PRAGMA journal_mode = WAL;PRAGMA synchronous = NORMAL;",
                     nullptr, nullptr, nullptr);
        ok_ = Prepare("INSERT OR REPLACE INTO prefs(key, int_value, text_value) VALUES(?1, ?2, NULL)", &putInt_) &&
              Prepare("INSERT OR REPLACE INTO prefs(key, int_value, text_value) VALUES(?1, NULL, ?2)", &putText_);
    }
    ~BareStore() {
        sqlite3_finalize(putInt_);
        sqlite3_finalize(putText_);
        sqlite3_close_v2(db_);
    }
    bool Ok() const { return ok_; }
    void SetInt(const std::string& key, int value) {
        sqlite3_bind_text(putInt_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(putInt_, 2, value);
        Run(putInt_);
    }
    void SetString(const std::string& key, const std::string& value) {
        sqlite3_bind_text(putText_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(putText_, 2, value.c_str(), static_cast<int>(value.size()), SQLITE_STATIC);
        Run(putText_);
    }

private:
    bool Prepare(const char* sql, sqlite3_stmt** stmt) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
    }
    void Run(sqlite3_stmt* stmt) {
        if (sqlite3_step(stmt) != SQLITE_DONE) ok_ = false;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* putInt_ = nullptr;
    sqlite3_stmt* putText_ = nullptr;
    bool ok_ = false;
};

template <typename Write>
std::vector<double> Time(int count, Write write) {
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto start = std::chrono::steady_clock::now();
        write(i);
        auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    return micros;
}

int Usage(const std::string& problem) {
    std::fprintf(stderr, "bench_store: %s\nusage: bench_store [--dir DIR] [--n COUNT]\n", problem.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir;
    int count = 5000;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if ((arg == "--dir" || arg == "--n") && i + 1 >= argc)
            return Usage(std::string(arg) + " needs a value");
        if (arg == "--dir") {
            dir = argv[++i];
        } else if (arg == "--n") {
            std::string_view text = argv[++i];
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
            if (ec != std::errc() || end != text.data() + text.size() || count < 1) {
                return Usage("--n wants a positive whole number, not \"" + std::string(text) + "\"");
            }
        } else {
            return Usage("unknown option \"" + std::string(arg) + "\"");
        }
    }

    bool temporary = dir.empty();
    if (temporary) {
        std::string pattern = (fs::temp_directory_path() / "tiptoe-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return Usage("cannot make a folder under " + fs::temp_directory_path().string());
        dir = pattern;
    }
    const fs::path file = dir / "bench-prefs.db";
    const fs::path bareFile = dir / "bench-bare.db";
    const std::string text = "479229 and some more text to store";
    double store[2] = {0, 0}, bare[2] = {0, 0};
    {
        auto prefs = tiptoe::PreferenceStore::Open(file);
        if (prefs->InMemory()) {
            std::fprintf(stderr, "bench_store: %s could not be opened; nothing measured\n", file.c_str());
            return 1;
        }
        BareStore sqlite(bareFile);
        if (!sqlite.Ok()) {
            std::fprintf(stderr, "bench_store: %s could not be opened for the bare side\n", bareFile.c_str());
            return 1;
        }
        // Store and bare side by turns, so that the disk's mood touches both alike.
        store[0] = Report("SetInt", Time(count, [&](int i) { prefs->SetInt("key_" + std::to_string(i), i); }));
        bare[0] = Report("bare SetInt", Time(count, [&](int i) { sqlite.SetInt("key_" + std::to_string(i), i); }));
        store[1] = Report("SetString", Time(count, [&](int i) { prefs->SetString("text_" + std::to_string(i), text); }));
        bare[1] = Report("bare SetString", Time(count, [&](int i) { sqlite.SetString("text_" + std::to_string(i), text); }));
        if (!sqlite.Ok()) std::fprintf(stderr, "bench_store: a bare write failed\n");
    }
    const char* names[2] = {"SetInt", "SetString"};
    for (int k = 0; k < 2; ++k) {
        if (bare[k] > 0) std::printf("store %s ratio store/bare: %.2f\n", names[k], store[k] / bare[k]);
    }
    std::error_code ec;
    if (temporary) {
        fs::remove_all(dir, ec);
    } else {
        for (const fs::path& f : {file, bareFile}) {
            for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(fs::path(f.string() + suffix), ec);
        }
    }
    return 0;
}
