#include "arrangement/solo_graph.h"

#include "application/document.h"
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/mixer.h"
#include "audio/terminal.h"
#include "audio/track.h"

#include <boost/graph/transitive_closure.hpp>

#include <algorithm>
#include <mutex>
#include <set>
#include <stdexcept>

namespace event_surface {

namespace {

using graph_t = solo_graph::graph_t;

bool touches(const graph_t& graph, int v)
{
    const auto vertex = static_cast<graph_t::vertex_descriptor>(v);
    return boost::out_degree(vertex, graph) > 0 || boost::in_degree(vertex, graph) > 0;
}

/// The vertices at an end of some edge.
std::set<int> audible(const graph_t& graph)
{
    std::set<int> result;
    for (auto [e, end] = boost::edges(graph); e != end; ++e)
    {
        result.insert(static_cast<int>(boost::source(*e, graph)));
        result.insert(static_cast<int>(boost::target(*e, graph)));
    }
    return result;
}

} // namespace

void solo_graph::calc_signal_flow(const Audio::Mixer& mixer)
{
    channelVertices_.clear();
    closure_.clear();
    graph_t flow;
    int i = 0;
    for (const auto& channel : mixer.channels)
    {
        const auto id = channel->id();
        if (channelVertices_.left.count(id) == 0 && channelVertices_.right.count(i) == 0)
            channelVertices_.insert({ id, i });
        const auto v = boost::add_vertex(flow);
        boost::add_edge(v, v, flow);
        ++i;
    }
    if (mixer.cables != nullptr)
        for (const auto& cable : *mixer.cables)
        {
            if (cable->source == nullptr || cable->destination == nullptr)
                continue;
            // Hardware terminals belong to the patch bay, which has no vertex: such cables add nothing.
            const auto* from = dynamic_cast<const Audio::Channel*>(cable->source->owner());
            const auto* to = dynamic_cast<const Audio::Channel*>(cable->destination->owner());
            if (from == nullptr || to == nullptr)
                continue;
            const auto u = channelVertices_.left.find(from->id());
            const auto w = channelVertices_.left.find(to->id());
            if (u == channelVertices_.left.end() || w == channelVertices_.left.end())
                continue;
            boost::add_edge(static_cast<graph_t::vertex_descriptor>(u->second),
                            static_cast<graph_t::vertex_descriptor>(w->second), flow);
        }
    if (boost::num_vertices(flow) > 0)
        boost::transitive_closure(flow, closure_);
}

int solo_graph::vertex_(const Audio::Track& track) const
{
    const Audio::Channel* channel = track.channel();
    if (channel == nullptr)
        throw std::out_of_range("bimap<>: invalid key");
    return channelVertices_.left.at(channel->id());
}

void solo_graph::recompute_solo_graph(Application::Document& song)
{
    graph_t heard(boost::num_vertices(closure_));
    std::vector<const Audio::Track*> toggled;
    {
        std::lock_guard lock(song.tracks.mutex);
        for (const auto& id : solo_list)
        {
            const auto found = std::find_if(song.tracks.begin(), song.tracks.end(),
                                            [&](const auto& track) { return track->known_as(id); });
            if (found != song.tracks.end())
                toggled.push_back(found->get());
        }
    }
    for (const auto* track : toggled)
    {
        const int v = vertex_(*track);
        const auto vertex = static_cast<graph_t::vertex_descriptor>(v);
        if (touches(heard, v))
        {
            boost::clear_vertex(vertex, heard);
            continue;
        }
        // v joins what is audible along the paths that connect them; alone, it
        // brings everything that feeds it and everything it feeds.
        const auto others = audible(heard);
        std::vector<std::pair<graph_t::vertex_descriptor, graph_t::vertex_descriptor>> joins;
        for (auto [e, end] = boost::in_edges(vertex, closure_); e != end; ++e)
            if (others.count(static_cast<int>(boost::source(*e, closure_))) > 0)
                joins.emplace_back(boost::source(*e, closure_), vertex);
        for (auto [e, end] = boost::out_edges(vertex, closure_); e != end; ++e)
            if (others.count(static_cast<int>(boost::target(*e, closure_))) > 0)
                joins.emplace_back(vertex, boost::target(*e, closure_));
        if (joins.empty())
        {
            for (auto [e, end] = boost::in_edges(vertex, closure_); e != end; ++e)
                joins.emplace_back(boost::source(*e, closure_), vertex);
            for (auto [e, end] = boost::out_edges(vertex, closure_); e != end; ++e)
                joins.emplace_back(vertex, boost::target(*e, closure_));
        }
        for (const auto& [from, to] : joins)
            boost::add_edge(from, to, heard);
    }
    const auto soloed = audible(heard);
    if (soloed.empty())
        solo_list.clear();
    std::lock_guard lock(song.tracks.mutex);
    for (const auto& track : song.tracks)
        track->solo.store(soloed.count(vertex_(*track)) > 0);
}

void solo_graph::toggle(const Audio::Track& track, Application::Document& song)
{
    solo_list.push_back(track.id());
    calc_signal_flow(*song.mixer);
    recompute_solo_graph(song);
}

void solo_graph::unsolo_all(Application::Document& song)
{
    const auto replay = solo_list;
    for (const auto& id : replay)
    {
        solo_list.push_back(id);
        calc_signal_flow(*song.mixer);
        recompute_solo_graph(song);
    }
}

void solo_graph::forget(const Audio::Track& track)
{
    std::erase_if(solo_list, [&](const auto& id) { return track.known_as(id); });
}

} // namespace event_surface
