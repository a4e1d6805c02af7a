#pragma once
// A silent 8 kHz 16-bit mono WAV file: a sound the audio system loads and times, and nobody hears.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace tiptoe::testing {

inline void WriteSilentWav(const std::filesystem::path& file, double seconds) {
    const uint32_t rate = 8000;
    const uint32_t bytes = static_cast<uint32_t>(seconds * rate) * 2;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(std::string(bytes, '\0').data(), bytes);
}

}  // namespace tiptoe::testing
