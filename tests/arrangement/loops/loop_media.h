#pragma once
// Loops made by sox for the import tests: click tracks of a known tempo and
// length, a beatless one-shot and a very short file, in any format sox writes.
#include "tests/model/media_tools.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace vyr::test {

/// A stereo 44.1 kHz click track of `bars` bars of 4/4 at `bpm`, `extra`
/// seconds longer than whole bars; the format follows the file's extension.
inline boost::filesystem::path click_track(const boost::filesystem::path& file, double bpm, int bars, double extra = 0.03)
{
    const double beat = 60.0 / bpm;
    const int beats = 4 * bars;
    const std::string command = "sox -n -r 44100 -c 2 " + quoted(file) + " synth 0.02 sine 1000 fade 0 0.02 0.015 pad 0 "
                                + std::to_string(beat - 0.02) + " repeat " + std::to_string(beats - 1) + " pad 0 "
                                + std::to_string(extra);
    const auto result = run_tool(command);
    EXPECT_EQ(result.status, 0) << command << "\n" << result.output;
    return file;
}

/// A beatless stereo sound: brown noise swelling and fading over `seconds`.
inline boost::filesystem::path one_shot(const boost::filesystem::path& file, double seconds)
{
    const std::string command = "sox -n -r 44100 -c 2 " + quoted(file) + " synth " + std::to_string(seconds)
                                + " brownnoise fade h " + std::to_string(seconds / 2) + " " + std::to_string(seconds) + " "
                                + std::to_string(seconds / 2) + " vol 0.5";
    const auto result = run_tool(command);
    EXPECT_EQ(result.status, 0) << command << "\n" << result.output;
    return file;
}

} // namespace vyr::test
