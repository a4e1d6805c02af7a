#pragma once
// The platform's own settings: master volume, rendering quality level, look speed, invert-Y and
// fullscreen. A phone keeps such things in its system settings, apart from any game's saved progress;
// on the desktop we keep them in "settings.json" in the data folder, apart from the preference store,
// so wiping progress never resets them and the game's progress never carries them.
//
// The file is small JSON, rewritten whole (through a temporary file and a rename) on every change, so a
// killed process leaves either the old or the new file. A file that cannot be parsed is moved aside
// ("settings.json.bad") with a warning and the defaults are used; a single bad value is reported by its
// key and keeps its default while the others load. While no file is open (unit tests) the values live
// in memory only.
#include <filesystem>
#include <string>
#include <string_view>

namespace tiptoe {

/// Static access to the platform settings; main thread only.
class PlatformSettings {
public:
    PlatformSettings() = delete;

    static constexpr std::string_view DefaultFileName = "settings.json";

    static constexpr float DefaultMasterVolume = 1.0f;
    static constexpr int DefaultQualityLevel = 2;
    static constexpr float DefaultLookSpeed = 1.0f;
    /// Look speed is a multiplier of the controller's own sensitivity.
    static constexpr float MinLookSpeed = 0.2f;
    static constexpr float MaxLookSpeed = 3.0f;
    /// Highest quality level accepted from the file; the renderer clamps to the levels it has.
    static constexpr int MaxQualityLevel = 9;

    /// Reads `file` (absent: defaults) and writes every later change to it. Returns false when the
    /// file was unusable (it was set aside; defaults are in use).
    static bool Open(const std::filesystem::path& file);
    /// Forgets the file and goes back to the defaults in memory (tests).
    static void Reset();
    /// The file changes go to; empty while none is open.
    static std::filesystem::path File();

    /// Master volume 0..1 over every sound.
    static float MasterVolume();
    static void SetMasterVolume(float volume);
    /// Rendering quality level (see QualitySettings; the game offers 1 to 3).
    static int QualityLevel();
    static void SetQualityLevel(int level);
    /// Multiplier of the first-person look sensitivity, MinLookSpeed..MaxLookSpeed.
    static float LookSpeed();
    static void SetLookSpeed(float speed);
    /// Looking up and down is reversed (mouse or pad up looks down).
    static bool InvertY();
    static void SetInvertY(bool invert);
    /// The window fills the screen. The desktop host applies changes to its window each frame.
    static bool Fullscreen();
    static void SetFullscreen(bool fullscreen);
    /// Whether this platform has a window that can go fullscreen (desktop builds do; phones do not).
    static bool FullscreenSupported();
};

}  // namespace tiptoe
