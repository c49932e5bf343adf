#pragma once
// Keeps a processing graph suspended for a scope, however the scope ends: the
// device callback plays silence meanwhile, and never a half-wired graph.
#include <juce_audio_processors/juce_audio_processors.h>

namespace Audio {

class SuspendedGraph
{
public:
    /// Main thread.
    explicit SuspendedGraph(juce::AudioProcessorGraph& graph) : graph_(graph) { graph_.suspendProcessing(true); }
    ~SuspendedGraph() { graph_.suspendProcessing(false); }
    SuspendedGraph(const SuspendedGraph&) = delete;
    SuspendedGraph& operator=(const SuspendedGraph&) = delete;

private:
    juce::AudioProcessorGraph& graph_;
};

} // namespace Audio
