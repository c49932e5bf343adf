// Every load and every change of the song's tracks rebuilds the engine's
// graph once: a rebuild of a large song costs a good part of a second.
#include "tests/application/song_files.h"

#include "audio/graph_changes.h"
#include "audio/patchbay.h"
#include "tests/support/pass_through.h"
#include "tests/support/rebuild_counter.h"

#include <functional>

namespace {

namespace fs = boost::filesystem;
using namespace vyr::test;

class GraphRebuilds : public song_files
{
protected:
    /// The rebuilds `action` causes, with the main loop run after it for what it posted.
    int rebuildsOf(const std::function<void()>& action)
    {
        auto& counter = rebuild_counter::add_to(engine.context.graph);
        run_main_loop_for(std::chrono::milliseconds(50));
        counter.reset();
        action();
        run_main_loop_for(std::chrono::milliseconds(200));
        return counter.rebuilds();
    }
};

TEST_F(GraphRebuilds, TheCounterCountsEachRebuildOnce)
{
    using UpdateKind = juce::AudioProcessorGraph::UpdateKind;
    auto& graph = engine.context.graph;
    EXPECT_EQ(rebuildsOf([&] { graph.removeIllegalConnections(UpdateKind::sync); }), 1);
    EXPECT_EQ(rebuildsOf([&] {
                  graph.removeIllegalConnections(UpdateKind::sync);
                  graph.removeIllegalConnections(UpdateKind::sync);
              }),
              2);
    EXPECT_EQ(rebuildsOf([&] { graph.removeIllegalConnections(UpdateKind::async); }), 1); // on the main loop
}

TEST_F(GraphRebuilds, QueuedEditsRebuildOnceWhenTheChangesEnd)
{
    auto& graph = engine.context.graph;
    EXPECT_EQ(rebuildsOf([&] {
                  const Audio::GraphChanges changes(graph);
                  for (int i = 0; i < 3; ++i)
                      graph.addNode(std::make_unique<pass_through>(), {}, Audio::GraphChanges::queued);
              }),
              1);
}

TEST_F(GraphRebuilds, OpeningASongRebuildsOnce)
{
    fill_song();
    fill_many_tracks(*song, engine.patchbay, 4, 1);
    const auto folder = package("Rebuilt");
    song->saveAs("Rebuilt", folder);
    song.reset();
    EXPECT_EQ(rebuildsOf([&] { song = open(folder); }), 1);
}

TEST_F(GraphRebuilds, AddingDuplicatingAndDeletingATrackAndADeviceChangeRebuildEachOnce)
{
    fill_song();
    const std::pair<const char*, std::function<void()>> actions[] {
        { "add an audio track", [&] { song->create_track(Audio::Track::audio); } },
        { "add an instrument track", [&] { song->create_track(Audio::Track::instrument); } },
        { "duplicate a track", [&] { song->add_track(std::make_unique<Audio::Track>(*song, *song->tracks.items().front())); } },
        { "delete a track", [&] {
             auto taken = song->removeTrack(*song->tracks.items().front());
             song->mixer->removeChannel(taken->channel());
         } },
        { "a device change", [&] { engine.patchbay.apply_audio_changes([] {}); } },
    };
    for (const auto& [name, action] : actions)
        EXPECT_EQ(rebuildsOf(action), 1) << name;
}

} // namespace
