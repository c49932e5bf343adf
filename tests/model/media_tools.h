#pragma once
// Running the tools other people use on media (sox, soxi, lame, mido,
// midicsv) from the tests, and the known signals the tests give them.
#include <boost/filesystem/path.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace vyr::test {

struct tool_result
{
    int status = -1;
    std::string output;
};

/// Runs a shell command and collects what it prints (stdout and stderr).
inline tool_result run_tool(const std::string& command)
{
    tool_result result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        result.output.append(chunk, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

/// The interpreter that has Debian's python3-mido.
constexpr const char* python = "/usr/bin/python3";

inline std::string quoted(const boost::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

/// A known interleaved signal: a different sine per channel, below full scale.
inline std::vector<float> test_signal(int frames, int channels)
{
    std::vector<float> samples(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(f * channels + c)] =
                0.8f * static_cast<float>(std::sin(0.01 * (c + 1) * f + 0.3 * c));
    return samples;
}

inline void write_raw_floats(const boost::filesystem::path& file, const std::vector<float>& samples)
{
    std::ofstream out(file.string(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
}

inline void write_bytes(const boost::filesystem::path& file, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(file.string(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<unsigned char> read_bytes(const boost::filesystem::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

/// Makes a MIDI file with mido: each track a list of (kind, note or value, absolute tick, channel),
/// kinds "on", "off", "on0" (a note-on of velocity 0), "cc", "pgm", "bend" and "tempo".
inline boost::filesystem::path mido_file(const boost::filesystem::path& file, const std::string& tracks, int type = 1, int ticksPerBeat = 480)
{
    const std::string script = R"(
import mido, sys, json
described = json.loads(sys.argv[1])
f = mido.MidiFile(type=int(sys.argv[2]), ticks_per_beat=int(sys.argv[3]))
for events in described:
    t = mido.MidiTrack(); f.tracks.append(t); now = 0
    for kind, value, tick, channel in events:
        delta = tick - now; now = tick
        if kind == 'on': t.append(mido.Message('note_on', note=value, velocity=100, channel=channel, time=delta))
        elif kind == 'off': t.append(mido.Message('note_off', note=value, velocity=0, channel=channel, time=delta))
        elif kind == 'on0': t.append(mido.Message('note_on', note=value, velocity=0, channel=channel, time=delta))
        elif kind == 'cc': t.append(mido.Message('control_change', control=7, value=value, channel=channel, time=delta))
        elif kind == 'pgm': t.append(mido.Message('program_change', program=value, channel=channel, time=delta))
        elif kind == 'bend': t.append(mido.Message('pitchwheel', pitch=value, channel=channel, time=delta))
        elif kind == 'tempo': t.append(mido.MetaMessage('set_tempo', tempo=value, time=delta))
f.save(sys.argv[4])
)";
    const auto result = run_tool(std::string(python) + " -c \"" + script + "\" '" + tracks + "' " + std::to_string(type) + " "
                                 + std::to_string(ticksPerBeat) + " " + quoted(file));
    EXPECT_EQ(result.status, 0) << result.output;
    return file;
}

} // namespace vyr::test
