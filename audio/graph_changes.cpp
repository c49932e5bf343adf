#include "audio/graph_changes.h"

#include <algorithm>
#include <vector>

namespace Audio {

namespace {

// Graphs are edited on the main thread only.
thread_local int depth = 0;
thread_local std::vector<juce::AudioProcessorGraph*> touched;

} // namespace

GraphChanges::GraphChanges(juce::AudioProcessorGraph& graph)
{
    ++depth;
    if (std::find(touched.begin(), touched.end(), &graph) == touched.end())
        touched.push_back(&graph);
}

GraphChanges::~GraphChanges()
{
    if (--depth > 0)
        return;
    auto graphs = std::move(touched);
    touched.clear();
    // A synchronous edit that changes nothing makes the graph rebuild now.
    for (auto* graph : graphs)
        graph->removeIllegalConnections(juce::AudioProcessorGraph::UpdateKind::sync);
}

} // namespace Audio
