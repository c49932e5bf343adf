#include "model/midi_file.h"

#include "model/atomic_file.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <boost/filesystem/operations.hpp>

#include <climits>
#include <cmath>
#include <stdexcept>

namespace Midi {

namespace {

/// Beats per tick for the file's division; nothing for a division of 0.
std::optional<double> beatsPerTick(short timeFormat)
{
    if (timeFormat > 0)
        return 1.0 / timeFormat;
    if (timeFormat == 0)
        return std::nullopt;
    // SMPTE: the high byte is minus the frames per second, the low byte the ticks per frame.
    const int framesPerSecond = -static_cast<signed char>(static_cast<unsigned short>(timeFormat) >> 8);
    const int ticksPerFrame = timeFormat & 0xFF;
    if (framesPerSecond <= 0 || ticksPerFrame == 0)
        return std::nullopt;
    constexpr double beatsPerSecond = 2.0;
    return beatsPerSecond / (framesPerSecond * ticksPerFrame);
}

} // namespace

namespace {

std::optional<std::vector<FileTrack>> readStream(juce::InputStream& stream)
{
    juce::MidiFile file;
    if (!file.readFrom(stream, false))
        return std::nullopt;
    const auto scale = beatsPerTick(file.getTimeFormat());
    if (!scale)
        return std::nullopt;

    std::vector<FileTrack> tracks;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        FileTrack track;
        if (const auto* sequence = file.getTrack(t))
            for (const auto* holder : *sequence)
            {
                const auto& message = holder->message;
                const int size = message.getRawDataSize();
                if (size <= 0 || size > 3)
                    continue;
                auto converted = Message::from_bytes(message.getRawData(), static_cast<std::size_t>(size));
                // Meta events, System Exclusive (also when short enough to
                // be held inline) and damaged messages have no place in a clip.
                if (!converted.is_well_formed() || converted.status() == 0xFF || converted.status() == 0xF0)
                    continue;
                const double ticks = message.getTimeStamp();
                if (!std::isfinite(ticks))
                    continue;
                track.push_back({ std::max(ticks, 0.0) * *scale, std::move(converted) });
            }
        tracks.push_back(std::move(track));
    }
    return tracks;
}

} // namespace

std::optional<std::vector<FileTrack>> read_midi_file(const std::string& path)
{
    boost::system::error_code error;
    if (path.empty() || !boost::filesystem::is_regular_file(path, error))
        return std::nullopt;
    // Read by the path as the system takes it, whatever its bytes.
    std::vector<std::uint8_t> bytes;
    try
    {
        bytes = Utility::read_whole_file(path);
    }
    catch (const std::runtime_error&)
    {
        return std::nullopt;
    }
    return read_midi_data(bytes.data(), bytes.size());
}

std::optional<std::vector<FileTrack>> read_midi_data(const void* data, std::size_t size)
{
    juce::MemoryInputStream stream(data, size, false);
    return readStream(stream);
}

std::uint64_t write_midi_file(const boost::filesystem::path& file, const EventSequence& events)
{
    juce::MidiMessageSequence sequence;
    for (const auto& event : events)
    {
        const auto bytes = event.message.bytes();
        if (bytes.empty())
            continue;
        if (!std::isfinite(event.time))
            continue;
        const double ticks = std::nearbyint(std::clamp(event.time * ticksPerBeat, 0.0, double(INT_MAX)));
        sequence.addEvent(juce::MidiMessage(bytes.data(), static_cast<int>(bytes.size()), ticks));
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(ticksPerBeat);
    midi.addTrack(sequence);
    const auto written = Utility::write_file_if_changed(file, [&](juce::OutputStream& out) {
        if (!midi.writeTo(out, 1))
            throw std::runtime_error("Unable to write " + file.string() + ": the disk may be full");
    });
    return written.key;
}

} // namespace Midi
