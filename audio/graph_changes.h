#pragma once
// Rebuilding the main graph's render sequence costs time in proportion to the
// graph; adding a track or reading a song changes many nodes and
// connections. Edits made while a GraphChanges lives are queued, and the
// graphs they touched are rebuilt once, when the outermost one ends, so that
// a song of many tracks loads and grows in time in proportion to its size.
#include <juce_audio_processors/juce_audio_processors.h>

namespace Audio {

class GraphChanges
{
public:
    /// How edits inside a GraphChanges are made: queued for the rebuild.
    static constexpr auto queued = juce::AudioProcessorGraph::UpdateKind::async;

    /// Main thread.
    explicit GraphChanges(juce::AudioProcessorGraph& graph);
    /// The outermost one rebuilds every graph touched, also when an edit threw.
    ~GraphChanges();
    GraphChanges(const GraphChanges&) = delete;
    GraphChanges& operator=(const GraphChanges&) = delete;
};

} // namespace Audio
