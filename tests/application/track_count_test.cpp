// Songs of very many tracks: what opening one costs grows with what the
// song holds, not with a fixed price per track.
#include "tests/application/song_files.h"

#include "audio/audio_track_processor.h"
#include "audio/context.h"
#include "audio/graph_changes.h"
#include "model/guid.h"
#include "model/region.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <iostream>

#include <malloc.h>

namespace {

namespace fs = boost::filesystem;
using namespace vyr::test;

/// Bytes the heap has handed out and not had back.
std::size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

class TrackCount : public song_files
{
};

TEST_F(TrackCount, TwoThousandEmptyAudioTracksOpenWithinHalfAGigabyte)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator keeps books the C library cannot read, and is slow at 2,000 tracks";
#endif
    constexpr std::size_t count = 2000;
    {
        // One rebuild of the graph for all of them.
        const Audio::GraphChanges changes(engine.context.graph);
        for (std::size_t i = 0; i < count; ++i)
            song->create_track(Audio::Track::audio);
    }
    const auto folder = package("Wide");
    song->saveAs("Wide", folder);
    song.reset();

    const auto before = heapInUse();
    const auto started = std::chrono::steady_clock::now();
    song = open(folder);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto grown = heapInUse() - before;
    ASSERT_EQ(song->tracks.size(), count);
    std::cout << count << " empty audio tracks opened in " << seconds << " s, the heap grew by " << grown / 1e6
              << " MB\n";
    EXPECT_LT(grown, std::size_t(500) << 20);
}

Audio::AudioTrackProcessor& processorOf(Audio::Track& track)
{
    return dynamic_cast<Audio::AudioTrackProcessor&>(*track.processor());
}

TEST_F(TrackCount, AnAudioTrackBuildsItsLoopPlayersWhenItFirstHoldsARegion)
{
    auto& empty = song->create_track(Audio::Track::audio);
    auto& held = song->create_track(Audio::Track::audio);
    EXPECT_FALSE(processorOf(held).playersReady());
    held.insert_region(Score::Region::make_region(&held.regions, { 0, 4 }, Score::Region::RecordLoop, "", 0, true,
                                                  false, true, 0));
    EXPECT_TRUE(processorOf(held).playersReady());
    EXPECT_FALSE(processorOf(empty).playersReady());

    const auto folder = package("Two");
    song->saveAs("Two", folder);
    song.reset();
    song = open(folder);
    ASSERT_EQ(song->tracks.size(), 2u);
    EXPECT_FALSE(processorOf(song->tracks[0]).playersReady());
    EXPECT_TRUE(processorOf(song->tracks[1]).playersReady()) << "a track read with its regions plays them at once";
}

TEST_F(TrackCount, TracksWhoseChannelsAreMissingAreRefusedBeforeAnyIsBuilt)
{
    // One empty audio track copied 20,000 times, each copy with an id of its
    // own and no channel in the mixer.
    constexpr int copies = 20000;
    song->create_track(Audio::Track::audio).setName("Only");
    auto saved = save_for_editing("Channelless");
    const auto& folder = saved.folder;
    const auto& project = saved.file;
    auto& root = saved.root;
    ASSERT_NE(root, nullptr);
    juce::XmlElement* tracks = track_list_of(*root);
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->getNumChildElements(), 1);
    const juce::XmlElement only(*tracks->getChildElement(0));
    for (int i = 0; i < copies; ++i)
    {
        auto* copy = new juce::XmlElement(only);
        copy->setAttribute("id", juce::String(qv::guid::toString(Application::Object::genRandomId())));
        copy->setAttribute("name", "Copy " + juce::String(i));
        copy->setAttribute("channel", juce::String(qv::guid::toString(Application::Object::genRandomId())));
        tracks->addChildElement(copy);
    }
    ASSERT_TRUE(root->writeTo(juce::File(project.string())));

    const auto before = heapInUse();
    const auto started = std::chrono::steady_clock::now();
    std::string refusal;
    std::size_t grown = 0;
    try
    {
        song = open(folder);
    }
    catch (const std::exception& error)
    {
        refusal = error.what();
        grown = heapInUse() - before;
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(refusal, "The project file is corrupted: track \"Copy 0\": its channel is missing from the mixer");
    std::cout << copies << " tracks without channels refused in " << seconds << " s\n";
    // Nothing of a refused song outlives the refusal, and it took no track's worth of time.
    EXPECT_LT(grown, std::size_t(50) << 20);
    EXPECT_LT(seconds, 5.0);
}

} // namespace
