// The device callback running on a thread of its own, as a device runs it,
// while the main thread adds, copies, rewires and deletes tracks and drives
// the transport. Run under ThreadSanitizer, this is what finds the races.
#include "audio/channel.h"
#include "audio/mixer.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "tests/support/offline_song.h"
#include "tests/support/running_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace {

using Audio::Track;
using Audio::TransportCommand;

TEST(EngineChurn, TracksComeAndGoWhileTheCallbackRuns)
{
    vyr::test::offline_song s(44100.0, 256);
    s.song->endBeats = 1.0e6;
    vyr::test::running_device device(s, 256);

    constexpr std::size_t maxTracks = 24;
    std::mt19937 random(20240611);
    std::vector<Track*> tracks;
    constexpr int steps = 80;
    int stalls = 0;
    for (int step = 1; step <= steps; ++step)
    {
        // Every change meets a running device: a device that no longer gets a block in is a stall.
        if (!device.wait_for_block())
            ++stalls;

        switch (random() % 8)
        {
        case 0:
        case 1:
            if (tracks.size() < maxTracks)
                tracks.push_back(&s.song->create_track(static_cast<Track::Type>(random() % 5)));
            break;
        case 2:
            if (!tracks.empty())
            {
                const auto i = random() % tracks.size();
                auto taken = s.song->removeTrack(*tracks[i]);
                s.song->mixer->removeChannel(taken->channel());
                taken.reset();
                tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(i));
            }
            break;
        case 3:
            if (tracks.size() >= 2)
            {
                Track& from = *tracks[random() % tracks.size()];
                Track& to = *tracks[random() % tracks.size()];
                if (&from != &to)
                    s.song->mixer->connect(from.channel()->midiOutputs.at(0), to.channel()->midiInputs.at(0), {}, {});
            }
            break;
        case 4:
            if (!tracks.empty() && tracks.size() < maxTracks)
                tracks.push_back(&s.song->add_track(std::make_unique<Track>(*s.song, *tracks[random() % tracks.size()])));
            break;
        case 5:
            (void)s.transport().postCommand(random() % 2 ? TransportCommand::Play : TransportCommand::Stop);
            break;
        case 6:
            (void)s.transport().postCommand(TransportCommand::SetPositionBeats, static_cast<double>(random() % 64));
            break;
        default:
            if (!tracks.empty())
            {
                Track& track = *tracks[random() % tracks.size()];
                track.solo = !track.solo.load();
                track.processor()->silenceNextBlock = true;
            }
            break;
        }
        if (step % 16 == 0)
            s.context.silenceMidiTracks();
    }
    device.stop();

    EXPECT_EQ(stalls, 0);
    EXPECT_GE(device.blocks(), steps);
    EXPECT_EQ(s.song->tracks.size(), tracks.size());
}

} // namespace
