#pragma once
// Running the tools other people use on media (sox, soxi, lame, mido,
// midicsv) from the tests, and the known signals the tests give them.
#include <boost/filesystem/path.hpp>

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

} // namespace vyr::test
