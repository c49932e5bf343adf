// Writes the metronome's two click samples into a folder at build time:
// "MetronomeUp.wav", the click on the first beat of a bar, and
// "Metronome.wav", the click on every other beat. Both are short decaying sine
// pings, 16-bit mono, computed without randomness so every build makes the
// same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int sampleRate = 44100;
constexpr double pi = 3.14159265358979323846;
// The metronome plays its samples four times louder; this keeps the clicks below full scale.
constexpr double peak = 0.2;

struct Ping
{
    const char* file;
    double frequency;
    double seconds;
    double decaySeconds;
};

std::vector<std::int16_t> synthesise(const Ping& ping)
{
    const int frames = static_cast<int>(ping.seconds * sampleRate);
    const int attackFrames = sampleRate / 2000; // half a millisecond, so the ping starts without a crack
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / sampleRate;
        const double attack = i < attackFrames ? static_cast<double>(i) / attackFrames : 1.0;
        const double fadeOut = static_cast<double>(frames - i) / frames; // ends exactly at zero
        const double body = std::sin(2.0 * pi * ping.frequency * t) + 0.3 * std::sin(4.0 * pi * ping.frequency * t);
        const double value = peak / 1.3 * attack * fadeOut * std::exp(-t / ping.decaySeconds) * body;
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(value * 32767.0));
    }
    return samples;
}

void put32(std::ofstream& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void put16(std::ofstream& out, std::uint16_t v)
{
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
}

bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, sampleRate);
    put32(out, sampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (const auto s : samples)
        put16(out, static_cast<std::uint16_t>(s));
    out.flush();
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    // "Metronome.wav" is played a semitone above its root, so its ping lands on 1318.5 Hz.
    const Ping pings[] = {
        { "MetronomeUp.wav", 1760.0, 0.08, 0.02 },
        { "Metronome.wav", 1244.5, 0.06, 0.015 },
    };
    for (const auto& ping : pings)
    {
        const std::string path = std::string(argv[1]) + "/" + ping.file;
        if (!writeWav(path, synthesise(ping)))
        {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
