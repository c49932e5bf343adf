#pragma once
// Routing-aware solo: a soloed track stays audible through the tracks it
// feeds and keeps what feeds it. The solo toggles of the lanes are replayed
// over the song's signal flow (which channel reaches which through cables),
// and the result is written into every track's solo flag. The toggles name
// tracks by id, so that a change of the lane order never moves a solo to
// another track.
#include <boost/bimap.hpp>
#include <boost/graph/adjacency_list.hpp>
#include <boost/uuid/uuid.hpp>

#include "model/object.h"

#include <vector>

namespace Application { class Document; }
namespace Audio { class Mixer; class Track; }

namespace event_surface {

class solo_graph
{
public:
    using graph_t = boost::adjacency_list<boost::listS, boost::vecS, boost::bidirectionalS>;

    /// Rebuilds the channel numbering and the signal-flow closure from the mixer: an
    /// edge from every channel to every channel it reaches through cables, itself included.
    void calc_signal_flow(const Audio::Mixer& mixer);
    /// Replays the solo list over the closure and sets every track's solo flag;
    /// a toggle of a track no longer in the song is passed over. Throws
    /// std::out_of_range for a track whose channel the closure does not know.
    void recompute_solo_graph(Application::Document& song);
    /// A track's solo switched (done or undone): noted, and everything recomputed.
    void toggle(const Audio::Track& track, Application::Document& song);
    /// Replays every toggle once more, which for unconnected tracks turns every solo off.
    void unsolo_all(Application::Document& song);
    /// Forgets the toggles of a track that leaves the song.
    void forget(const Audio::Track& track);

    /// The ids of the tracks of the solo toggles in time order; emptied when nothing is soloed.
    std::vector<Application::uuid> solo_list;

private:
    int vertex_(const Audio::Track& track) const;

    boost::bimap<boost::uuids::uuid, int> channelVertices_;
    graph_t closure_;
};

} // namespace event_surface
