// Synthesises the wife's footstep (a soft heel-and-sole thud on a wooden floor) into
// content/audio/footstep.wav (mono, 22050 Hz, 16 bit). Deterministic: the same file on every run.
//
//   gen_footsteps [--out DIR]      (default: the content folder's audio/)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Two calls to Thud add overlapping bursts into one zeroed float buffer, and main then writes that
// buffer out as a WAV file with a hand-built header. Each burst draws its noise from a fixed seed,
// so no clock or random device affects the samples. The buffer must keep its final length before
// the header is written, because both size fields come from it.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// Xorshift generator that advances the caller's state and maps it to -1..1. The state must not
// start at 0, since it would then stay 0.
float Noise(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
}

/// A thud: low-passed noise and a falling low tone under a fast attack and an exponential decay.
void Thud(std::vector<float>& out, double at, double gain, double pitch, uint32_t seed) {
    const int start = static_cast<int>(at * kRate);
    const int length = static_cast<int>(0.12 * kRate);
    float low = 0.0f;
    double phase = 0.0;
    for (int i = 0; i < length && start + i < static_cast<int>(out.size()); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The attack reaches full level after 4 ms, about 88 samples; the decay has fallen to
        // about 2 % at 0.12 s, so the cut-off end is hardly audible.
        const double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.03);
        low += 0.12f * (Noise(seed) - low);
        // Phase is summed in cycles, so the tone can fall from 90 to 54 Hz (at pitch 1) without
        // jumps in the wave.
        phase += (90.0 * pitch * (1.0 - 0.4 * t / 0.12)) / kRate;
        out[start + i] += static_cast<float>(gain * env * (0.7 * low * 3.0 + 0.5 * std::sin(2 * kPi * phase)));
    }
}

// Low byte first, as WAV requires, whatever the byte order of the machine.
void Put16(std::ofstream& f, uint16_t v) { f.put(static_cast<char>(v & 0xFF)).put(static_cast<char>(v >> 8)); }
void Put32(std::ofstream& f, uint32_t v) {
    Put16(f, static_cast<uint16_t>(v & 0xFFFF));
    Put16(f, static_cast<uint16_t>(v >> 16));
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path dir = std::filesystem::path(TIPTOE_CONTENT_DIR) / "audio";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--out" && i + 1 < argc) {
            dir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: gen_footsteps [--out DIR]\n");
            return 2;
        }
    }
    std::vector<float> samples(static_cast<size_t>(0.22 * kRate), 0.0f);
    Thud(samples, 0.0, 0.8, 1.0, 0x1234567u);   // heel
    Thud(samples, 0.055, 0.45, 1.3, 0x7654321u);  // sole
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "footstep.wav";
    std::ofstream f(file, std::ios::binary);
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    Put32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    Put32(f, 16);
    Put16(f, 1);
    Put16(f, 1);
    Put32(f, kRate);
    Put32(f, kRate * 2);
    Put16(f, 2);
    Put16(f, 16);
    f.write("data", 4);
    Put32(f, bytes);
    // Clamping comes first because the two thuds overlap and may add up beyond 1. Going through
    // int16_t keeps the sign bits: -1 becomes -30000, stored as 35536.
    for (float s : samples) Put16(f, static_cast<uint16_t>(static_cast<int16_t>(std::clamp(s, -1.0f, 1.0f) * 30000)));
    if (!f) {
        std::fprintf(stderr, "gen_footsteps: cannot write %s\n", file.string().c_str());
        return 1;
    }
    std::printf("wrote %s\n", file.string().c_str());
    return 0;
}
