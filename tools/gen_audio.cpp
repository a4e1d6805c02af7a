// Synthesises the game's sound effects and its two music loops into content/audio/*.wav (mono, 22050 Hz,
// 16 bit). Everything is made here from oscillators and envelopes, so the output is the same on every run.
//
//   gen_audio [--out DIR]      (default: the content folder's audio/)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Used for both synthesis and the file header; a time in seconds becomes a sample index by this
// factor, so 0.5 s is sample 11025.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// Twelve steps double the frequency: 69 gives 440 Hz, 81 gives 880 and 57 gives 220.
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

/// Simple deterministic noise (xorshift), -1..1.
float Noise() {
    // Must not start at 0, which the shifts would keep at 0 for good. The state runs on from clip
    // to clip, so a new or moved AddNoise call changes the noise of those after it.
    static uint32_t s = 0x9E3779B9u;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
}

enum class Wave { Sine, Triangle, Square, Pluck };

// phase counts cycles, not radians, and only its fraction matters: 2.25 is a quarter of the way
// through a cycle.
float Osc(Wave w, double phase) {
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return static_cast<float>(std::sin(2 * kPi * p));
        // Starts at its peak: p = 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
        case Wave::Triangle: return static_cast<float>(4 * std::abs(p - 0.5) - 1);
        case Wave::Square: return p < 0.5 ? 0.6f : -0.6f;
        // The added octave lifts the peak to about 1.14, so gain is not the exact top level of
        // this wave.
        case Wave::Pluck: return static_cast<float>(std::sin(2 * kPi * p) + 0.3 * std::sin(4 * kPi * p));
    }
    return 0.0f;
}

/// Adds one note (attack/decay envelope) into the buffer; with `wrap` the tail continues at the start
/// (music loops join without a click).
void AddNote(Buffer& b, double start, double seconds, double hz, float gain, Wave w, bool wrap = false,
             double slideTo = 0.0) {
    const auto first = static_cast<long>(start * kRate);
    const auto count = static_cast<long>(seconds * kRate);
    // 10 ms, or a fifth of the length for notes under 0.05 s.
    const double attack = std::min(0.01, seconds * 0.2);
    double phase = 0.0;
    for (long i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The decay is scaled by the note's length. A 0.25 s note ends at exp(-3.84), about 0.02
        // of its peak, and the fade below removes that remainder.
        double env = t < attack ? t / attack : std::exp(-4.0 * (t - attack) / seconds);
        // Fade the last few milliseconds to zero: no click at the note's end.
        double tail = std::min(1.0, (seconds - t) / 0.005);
        double f = slideTo > 0.0 ? hz + (slideTo - hz) * (t / seconds) : hz;
        // Summing the phase keeps a slide true. With f * t, a slide from 130.8 to 98 Hz would
        // sound near 65 Hz at its end, as the falling f also pulls back the cycles already
        // counted.
        phase += f / kRate;
        long at = first + i;
        // In an 8 s buffer of 176400 samples, index 176410 becomes 10. The buffer must not be
        // empty here.
        if (wrap) at %= static_cast<long>(b.size());
        if (at < 0 || at >= static_cast<long>(b.size())) continue;
        // Adds to what is there, so notes can overlap; the sum may pass 1, which WriteWav scales
        // down.
        b[at] += gain * static_cast<float>(env * tail) * Osc(w, phase);
    }
}

// decay is per second, unlike the length-based decay in AddNote: 250 over 0.02 s falls to exp(-5).
// Samples past the buffer's end are dropped, but start must not be negative.
void AddNoise(Buffer& b, double start, double seconds, float gain, double decay) {
    const auto first = static_cast<long>(start * kRate);
    const auto count = static_cast<long>(seconds * kRate);
    float low = 0.0f;
    for (long i = 0; i < count && first + i < static_cast<long>(b.size()); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Each sample moves 35% of the way to the new noise value, so low stays within -1..1.
        low += 0.35f * (Noise() - low);  // a little low-pass takes the hiss off
        b[first + i] += gain * static_cast<float>(std::exp(-decay * t)) * low;
    }
}

bool WriteWav(const fs::path& file, const Buffer& samples) {
    std::ofstream out(file, std::ios::binary);
    if (!out) return false;
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    // Only ever turns a clip down: a peak of 1.2 gives 0.75, while one of 0.5 stays as it is, and
    // silence causes no division by zero.
    const float scale = peak > 0.9f ? 0.9f / peak : 1.0f;
    // Writes the bytes as they lie in memory; WAV is little-endian, so the machine running this
    // must be too.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // Counts everything after this field: 4 for WAVE, 24 for the format chunk and 8 for the data
    // chunk's header, then the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float s : samples) {
        // Scaling by 32767 keeps both ends within 16 bits: 1 gives 32767 and -1 gives -32767.
        auto v = static_cast<int16_t>(std::lround(std::clamp(s * scale, -1.0f, 1.0f) * 32767.0f));
        u16(static_cast<uint16_t>(v));
    }
    return static_cast<bool>(out);
}

Buffer Seconds(double s) { return Buffer(static_cast<size_t>(s * kRate), 0.0f); }

Buffer Click() {
    Buffer b = Seconds(0.06);
    AddNote(b, 0.0, 0.05, 1900.0, 0.5f, Wave::Sine);
    AddNoise(b, 0.0, 0.02, 0.4f, 250.0);
    return b;
}

Buffer PickUp() {
    Buffer b = Seconds(0.22);
    AddNote(b, 0.0, 0.09, NoteHz(76), 0.45f, Wave::Triangle);
    AddNote(b, 0.07, 0.15, NoteHz(83), 0.45f, Wave::Triangle);
    return b;
}

Buffer Buy() {
    Buffer b = Seconds(0.3);
    AddNote(b, 0.0, 0.08, NoteHz(83), 0.35f, Wave::Square);
    AddNote(b, 0.06, 0.24, NoteHz(88), 0.35f, Wave::Square);
    return b;
}

Buffer GameComplete() {
    Buffer b = Seconds(0.95);
    const int notes[] = {72, 76, 79, 84};
    // Notes start 0.12 s apart but last 0.25 s, so they overlap into a chord; the last one is held
    // longer.
    for (int i = 0; i < 4; ++i) AddNote(b, i * 0.12, i == 3 ? 0.6 : 0.25, NoteHz(notes[i]), 0.4f, Wave::Triangle);
    AddNote(b, 0.36, 0.55, NoteHz(76), 0.2f, Wave::Sine);
    return b;
}

Buffer GameOver() {
    Buffer b = Seconds(0.95);
    const int notes[] = {67, 63, 60};
    for (int i = 0; i < 3; ++i) {
        AddNote(b, i * 0.22, i == 2 ? 0.7 : 0.3, NoteHz(notes[i]), 0.4f, Wave::Square);
        // The second voice is 0.6% sharp. Against 261.6 Hz that is about 1.6 Hz, heard as a slow
        // wobble.
        AddNote(b, i * 0.22, i == 2 ? 0.7 : 0.3, NoteHz(notes[i]) * 1.006, 0.2f, Wave::Triangle);
    }
    AddNote(b, 0.66, 0.28, NoteHz(48), 0.3f, Wave::Sine, false, NoteHz(43));
    return b;
}

/// 8 seconds, 120 beats per minute: a light tune over a bouncing bass (menus).
Buffer MenuMusic() {
    Buffer b = Seconds(8.0);
    // 4 bars of 4 beats at 0.5 s fill the 8 s buffer exactly; changing one means changing the
    // other, or the loop gains a gap or overlaps itself.
    const double beat = 0.5;
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    // One entry per beat, four to a bar; 0 is a rest.
    const int melody[16] = {76, 74, 72, 74, 76, 76, 76, 0, 74, 74, 74, 0, 76, 79, 79, 0};
    for (int bar = 0; bar < 4; ++bar) {
        for (int q = 0; q < 4; ++q) {
            double t = (bar * 4 + q) * beat;
            // The bass plays the chord's first note an octave down on the beat, and the whole
            // chord answers half a beat later.
            AddNote(b, t, beat * 0.9, NoteHz(chords[bar][0] - 12), 0.35f, Wave::Pluck, true);
            for (int k = 0; k < 3; ++k)
                AddNote(b, t + beat * 0.5, beat * 0.4, NoteHz(chords[bar][k]), 0.08f, Wave::Triangle, true);
            if (int m = melody[bar * 4 + q]) AddNote(b, t, beat * 0.95, NoteHz(m), 0.2f, Wave::Sine, true);
        }
    }
    return b;
}

/// 8 seconds: a tiptoeing pizzicato line with soft taps (play).
Buffer GameMusic() {
    Buffer b = Seconds(8.0);
    // 32 steps of 0.25 s make up the 8 s.
    const double step = 0.25;
    const int line[32] = {45, 0, 52, 0, 48, 0, 52, 0, 45, 0, 52, 0, 49, 50, 52, 0,
                          43, 0, 50, 0, 47, 0, 50, 0, 44, 0, 52, 0, 51, 0, 52, 0};
    for (int i = 0; i < 32; ++i) {
        double t = i * step;
        if (line[i]) AddNote(b, t, step * 0.9, NoteHz(line[i]), 0.45f, Wave::Pluck, true);
        // A faint echo two octaves up, one step late: note 45 at 0 s is answered by 69 at 0.25 s.
        if (i % 2 == 0) AddNote(b, t + step, step * 0.5, NoteHz(line[i] ? line[i] + 24 : 76), 0.07f, Wave::Sine, true);
        // Steps 2, 6, 10 and so on, one tap a second. AddNoise does not wrap, but the last tap, at
        // 7.5 s, ends well inside the buffer.
        if (i % 4 == 2) AddNoise(b, t, 0.05, 0.12f, 90.0);
    }
    return b;
}


/// A door hinge that wants oil: a rough squeak that rises and falls, made of stick-slip pulses.
Buffer Creak() {
    Buffer b = Seconds(0.9);
    double phase = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / 0.9;
        // The slips come faster as the door swings, then slow down as it stops.
        double rate = 35.0 + 70.0 * std::sin(kPi * u);
        phase += rate / kRate;
        double p = phase - std::floor(phase);
        // Each slip rings the wood briefly at a pitch that drifts with the swing.
        double ring = std::exp(-p * 9.0) * std::sin(2 * kPi * p * (6.0 + 3.0 * u));
        double env = std::min(1.0, t / 0.03) * std::min(1.0, (0.9 - t) / 0.08);
        b[i] += static_cast<float>(0.6 * env * ring);
    }
    return b;
}

/// Something china breaking on the floor: a crash of noise and a few pieces that ring as they scatter.
Buffer Smash() {
    Buffer b = Seconds(0.8);
    AddNoise(b, 0.0, 0.35, 0.8f, 14.0);
    const double at[] = {0.02, 0.09, 0.15, 0.26, 0.34};
    const int pitch[] = {96, 100, 93, 98, 103};
    for (int i = 0; i < 5; ++i) AddNote(b, at[i], 0.2, NoteHz(pitch[i]), 0.18f, Wave::Sine);
    return b;
}
}  // namespace

int main(int argc, char** argv) {
    fs::path out = fs::path(TIPTOE_CONTENT_DIR) / "audio";
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: gen_audio [--out DIR]\n");
            return 2;
        }
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::pair<const char*, Buffer> clips[] = {
        {"click.wav", Click()},          {"pickup.wav", PickUp()},        {"buy.wav", Buy()},
        {"game_complete.wav", GameComplete()}, {"game_over.wav", GameOver()},
        {"menu_music.wav", MenuMusic()}, {"game_music.wav", GameMusic()},
        {"creak.wav", Creak()},          {"smash.wav", Smash()},
    };
    for (const auto& [name, samples] : clips) {
        if (!WriteWav(out / name, samples)) {
            std::fprintf(stderr, "gen_audio: cannot write %s\n", (out / name).string().c_str());
            return 1;
        }
        std::printf("%s: %.2f s\n", (out / name).string().c_str(), static_cast<double>(samples.size()) / kRate);
    }
    return 0;
}
