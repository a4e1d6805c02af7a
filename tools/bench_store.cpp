// Measures the preference store's write latency: every SetInt and SetString is one committed transaction.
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

#include "engine/platform/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

/// Prints median, 90th percentile and maximum of the samples in microseconds.
void Report(const char* name, std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) {
        return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))];
    };
    std::printf("store %s: median_us=%.1f p90_us=%.1f max_us=%.1f n=%zu\n", name, at(0.5), at(0.9),
                micros.back(), micros.size());
}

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
    {
        auto store = tiptoe::PreferenceStore::Open(file);
        if (store->InMemory()) {
            std::fprintf(stderr, "bench_store: %s could not be opened; nothing measured\n", file.c_str());
            return 1;
        }
        Report("SetInt", Time(count, [&](int i) { store->SetInt("key_" + std::to_string(i), i); }));
        const std::string text = "479229 and some more text to store";
        Report("SetString", Time(count, [&](int i) { store->SetString("text_" + std::to_string(i), text); }));
    }
    std::error_code ec;
    if (temporary) {
        fs::remove_all(dir, ec);
    } else {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(fs::path(file.string() + suffix), ec);
    }
    return 0;
}
