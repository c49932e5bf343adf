// The device callback running on a thread of its own while the main thread
// adds and removes channels, inserts and cables, switches inserts, moves
// strips and runs device changes. Run under ThreadSanitizer, this is what
// finds the races of the routing model.
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/channel_strip_processor.h"
#include "audio/insert.h"
#include "audio/mixer.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace {

using Audio::Track;

TEST(RoutingChurn, ChannelsInsertsAndCablesComeAndGoWhileTheCallbackRuns)
{
    vyr::test::offline_song s(44100.0, 256);
    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };
    std::thread device([&] {
        while (running.load())
        {
            s.block(256);
            blocks.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    std::mt19937 random(20261227);
    std::vector<Track*> tracks;
    const auto pick = [&]() -> Track& { return *tracks[random() % tracks.size()]; };
    const auto stereoInput = [&]() -> Audio::Terminal* {
        for (auto& terminal : s.patchbay.audioInputs)
            if (terminal->pins.size() == 2)
                return terminal.get();
        return nullptr;
    };
    constexpr int steps = 120;
    int stalls = 0;
    for (int step = 0; step < steps; ++step)
    {
        const long seen = blocks.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (blocks.load() == seen && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (blocks.load() == seen)
            ++stalls;

        auto& mixer = *s.song->mixer;
        switch (tracks.empty() ? 0 : random() % 9)
        {
        case 0:
            if (tracks.size() < 12)
            {
                Track& track = s.song->create_track(random() % 2 ? Track::audio : Track::instrument);
                track.processor()->audition = true;
                tracks.push_back(&track);
            }
            break;
        case 1:
        {
            const auto i = random() % tracks.size();
            auto taken = s.song->removeTrack(*tracks[i]);
            mixer.removeChannel(taken->channel());
            tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        case 2:
        {
            Audio::Channel& channel = *pick().channel();
            // The built-ins: the metronome and the test note.
            const int plugin = random() % 2 ? -1 : -2;
            const int position = static_cast<int>(random() % (channel.inserts.size() + 1));
            channel.emplace_insert(position, std::make_unique<Audio::Insert>(&channel, plugin, s.context));
            break;
        }
        case 3:
        {
            Audio::Channel& channel = *pick().channel();
            if (!channel.inserts.empty())
                channel.erase_insert(&channel.inserts[random() % channel.inserts.size()]);
            break;
        }
        case 4:
        {
            Audio::Channel& channel = *pick().channel();
            if (!channel.inserts.empty())
            {
                Audio::Insert& insert = channel.inserts[random() % channel.inserts.size()];
                insert.setEnabled(!insert.enabled.load());
                insert.finishSwitchingOff();
            }
            break;
        }
        case 5:
        {
            Track& track = pick();
            if (random() % 2)
                mixer.connect(stereoInput(), track.channel()->audioInputs.at(0), {}, {});
            else
                mixer.connect(track.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
            Track& other = pick();
            if (&other != &track)
                mixer.connect(track.channel()->audioOutputs.at(0), other.channel()->audioInputs.at(0), {}, {});
            break;
        }
        case 6:
            if (mixer.cables != nullptr && !mixer.cables->empty())
                mixer.disconnect(&(*mixer.cables)[random() % mixer.cables->size()]);
            break;
        case 7:
            pick().strip()->setParameterValue(static_cast<int>(random() % 3),
                                              static_cast<float>(random() % 100) / 100.0f);
            break;
        default:
            s.patchbay.reset();
            break;
        }
    }
    running = false;
    device.join();

    EXPECT_EQ(stalls, 0);
    EXPECT_FALSE(s.context.graph.isSuspended());
    for (auto& cable : *s.song->mixer->cables)
        EXPECT_TRUE(cable->source != nullptr && cable->destination != nullptr) << cable->name();
}

} // namespace
