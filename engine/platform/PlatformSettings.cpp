/*
 * Keeps the settings in one file-local struct: getters read it, Open fills it from JSON, and a
 * setter that really changes a value stores it and has Write save the whole struct. The path in
 * gFile decides whether a change reaches the disk, since Write returns at once while it is empty.
 * Open replaces both the values and the path, so a value set before Open is lost. Numbers pass the
 * same Clean functions from the file and from setters, which keeps the struct in range. Nothing
 * here locks this shared state.
 */
#include "engine/platform/PlatformSettings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/BrowserStorage.h"

namespace tiptoe {

namespace {

struct Values {
    float masterVolume = PlatformSettings::DefaultMasterVolume;
    int qualityLevel = PlatformSettings::DefaultQualityLevel;
    float lookSpeed = PlatformSettings::DefaultLookSpeed;
    bool invertY = false;
    bool fullscreen = false;
};

Values gValues;
std::filesystem::path gFile;

// A settings file is a handful of keys; anything much larger is not ours.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

// The finite test comes first because std::clamp would let NaN through. 1.7 becomes 1.0, while NaN
// and infinity give the default.
float CleanVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : PlatformSettings::DefaultMasterVolume; }
// Infinity goes to the default 1.0, not to the upper limit; a finite 5.0 becomes 3.0 and 0 becomes
// 0.2.
float CleanLookSpeed(float v) {
    return std::isfinite(v) ? std::clamp(v, PlatformSettings::MinLookSpeed, PlatformSettings::MaxLookSpeed)
                            : PlatformSettings::DefaultLookSpeed;
}
int CleanQuality(int v) { return std::clamp(v, 0, PlatformSettings::MaxQualityLevel); }

std::string Place(std::string_view key) { return gFile.string() + ": \"" + std::string(key) + "\""; }

/// Reads one number; a missing key keeps the default, a wrong kind is reported and keeps it too.
template <class T>
void ReadNumber(const nlohmann::json& j, std::string_view key, T& out, T (*clean)(T)) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_number()) {
        Log::Warning("Settings " + Place(key) + " is not a number; using " + std::to_string(out));
        return;
    }
    // is_number accepts integers and fractions alike, so a volume written as 1 loads as 1.0f.
    T read = it->template get<T>();
    T cleaned = clean(read);
    // A lookSpeed of 5 differs from its cleaned 3, so it is reported and 3 is used, not the
    // default.
    if (cleaned != read) {
        Log::Warning("Settings " + Place(key) + " = " + it->dump() + " is out of range; using " +
                     std::to_string(cleaned));
    }
    out = cleaned;
}

void ReadBool(const nlohmann::json& j, std::string_view key, bool& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_boolean()) {
        Log::Warning("Settings " + Place(key) + " is not true or false; using " + (out ? "true" : "false"));
        return;
    }
    out = it->get<bool>();
}

// Leaves gFile set, so the next changed setting writes a fresh file under the original name. The
// rename replaces an earlier ".bad" file.
void SetAside(const std::string& why) {
    std::filesystem::path aside = gFile;
    aside += ".bad";
    std::error_code ec;
    std::filesystem::rename(gFile, aside, ec);
    Log::Warning("Settings file " + gFile.string() + " " + why + "; " +
                 (ec ? "it could not be moved aside (" + ec.message() + ")" : "it was moved to " + aside.string()) +
                 " and the default settings are used");
}

void Write() {
    if (gFile.empty()) return;
    nlohmann::json j = {{"masterVolume", gValues.masterVolume},
                        {"qualityLevel", gValues.qualityLevel},
                        {"lookSpeed", gValues.lookSpeed},
                        {"invertY", gValues.invertY},
                        {"fullscreen", gValues.fullscreen}};
    // The temporary file sits beside the target, so the rename stays within one folder and
    // replaces the old file in one step.
    std::filesystem::path temp = gFile;
    temp += ".tmp";
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream out(temp, std::ios::trunc);
        out << j.dump(2) << '\n';
        // Buffered text can fail as late as the flush, so the stream is tested only after it; on
        // failure the old settings file stays untouched.
        out.flush();
        if (!out) {
            Log::Warning("Settings could not be written to " + temp.string() + "; the change holds for this run");
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, gFile, ec);
    if (ec) {
        Log::Warning("Settings could not replace " + gFile.string() + ": " + ec.message());
    } else {
        PersistDataFolder();
    }
}

}  // namespace

bool PlatformSettings::Open(const std::filesystem::path& file) {
    // Starting from defaults matters because the Read functions leave a value alone when its key
    // is missing; otherwise values from an earlier file would remain.
    gValues = Values{};
    gFile = file;
    std::error_code ec;
    // A missing file counts as success and gFile stays set, so the first change creates it.
    if (!std::filesystem::exists(file, ec)) return true;
    if (!std::filesystem::is_regular_file(file, ec)) {
        Log::Warning("Settings file " + file.string() + " is not a regular file; the default settings are used");
        gFile.clear();  // never write over something that is not ours
        return false;
    }
    // On an error file_size returns the largest uintmax_t, so that case takes this branch too.
    if (std::filesystem::file_size(file, ec) > kMaxFileBytes) {
        SetAside("is too large to be a settings file");
        return false;
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The false turns exceptions off; text that does not parse comes back as a discarded value,
    // tested next.
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        SetAside(j.is_discarded() ? "is not valid JSON" : "does not hold a JSON object");
        return false;
    }
    ReadNumber(j, "masterVolume", gValues.masterVolume, &CleanVolume);
    ReadNumber(j, "qualityLevel", gValues.qualityLevel, &CleanQuality);
    ReadNumber(j, "lookSpeed", gValues.lookSpeed, &CleanLookSpeed);
    ReadBool(j, "invertY", gValues.invertY);
    ReadBool(j, "fullscreen", gValues.fullscreen);
    return true;
}

void PlatformSettings::Reset() {
    gValues = Values{};
    gFile.clear();
}

std::filesystem::path PlatformSettings::File() { return gFile; }

float PlatformSettings::MasterVolume() { return gValues.masterVolume; }

void PlatformSettings::SetMasterVolume(float volume) {
    float v = CleanVolume(volume);
    // Exact comparison works because both sides are cleaned and never NaN. Setting 1.5 while the
    // volume is 1.0 therefore writes nothing.
    if (v == gValues.masterVolume) return;
    gValues.masterVolume = v;
    Write();
}

int PlatformSettings::QualityLevel() { return gValues.qualityLevel; }

void PlatformSettings::SetQualityLevel(int level) {
    int v = CleanQuality(level);
    if (v == gValues.qualityLevel) return;
    gValues.qualityLevel = v;
    Write();
}

float PlatformSettings::LookSpeed() { return gValues.lookSpeed; }

void PlatformSettings::SetLookSpeed(float speed) {
    float v = CleanLookSpeed(speed);
    if (v == gValues.lookSpeed) return;
    gValues.lookSpeed = v;
    Write();
}

bool PlatformSettings::InvertY() { return gValues.invertY; }

void PlatformSettings::SetInvertY(bool invert) {
    if (invert == gValues.invertY) return;
    gValues.invertY = invert;
    Write();
}

bool PlatformSettings::Fullscreen() { return gValues.fullscreen; }

void PlatformSettings::SetFullscreen(bool fullscreen) {
    if (fullscreen == gValues.fullscreen) return;
    gValues.fullscreen = fullscreen;
    Write();
}

bool PlatformSettings::FullscreenSupported() {
#if defined(__ANDROID__)
    return false;
#else
    return true;
#endif
}

}  // namespace tiptoe
