#include "audio/graph_changes.h"

#include <algorithm>
#include <vector>

namespace Audio {

namespace {

// Graphs are edited on the main thread only.
thread_local int depth = 0;
thread_local std::vector<juce::AudioProcessorGraph*> touched;

// Every edit queued with UpdateKind::async also posts a rebuild to the
// message thread, which the library runs later even when a synchronous
// rebuild has taken the edit in already: the whole graph built twice for
// one change. The pending rebuild lives in the graph's private
// implementation, an AsyncUpdater; the one access C++ grants to a private
// member, an explicit instantiation naming it, reaches it to cancel it.
struct PimplTag
{
    friend auto pimplMember(PimplTag);
};

template <auto member>
struct ExposePimpl
{
    friend auto pimplMember(PimplTag) { return member; }
};

template struct ExposePimpl<&juce::AudioProcessorGraph::pimpl>;

/// Drops the graph's posted rebuild. Message thread.
void cancelPostedRebuild(juce::AudioProcessorGraph& graph)
{
    auto* implementation = (graph.*pimplMember(PimplTag {})).get();
    // The implementation derives from AsyncUpdater alone: they share one address.
    reinterpret_cast<juce::AsyncUpdater*>(implementation)->cancelPendingUpdate();
}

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
    // A synchronous edit that changes nothing makes the graph rebuild now;
    // on the message thread it does so at once, and what the queued edits
    // posted is then done already.
    const bool rebuildsAtOnce = juce::MessageManager::getInstance()->isThisTheMessageThread();
    for (auto* graph : graphs)
    {
        if (rebuildsAtOnce)
            cancelPostedRebuild(*graph);
        graph->removeIllegalConnections(juce::AudioProcessorGraph::UpdateKind::sync);
    }
}

} // namespace Audio
