#pragma once
// The song's tracks in lane order, with the song's track-list mutex. A track
// appended gets a name no other track carries: the name, or the name
// followed by " 2", " 3", ...
#include "audio/track.h"
#include "model/owned_array.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Application {

class TrackVector final : public OwnedArray<Audio::Track>
{
public:
    using OwnedArray::OwnedArray;
    /// Destroys the tracks from the last to the first.
    ~TrackVector() override;

    /// Takes every track out under the mutex and destroys them last to first
    /// outside it, so that the device callback never sees a track half gone.
    void destroyAll();
    /// Main thread: room for `count` more tracks, so that adding them under
    /// the mutex allocates nothing. Larger storage is made before the mutex
    /// is taken and the tracks move into it under the mutex.
    void reserve_more(std::size_t count);

    /// The track-list mutex: held by the song's track operations and by the
    /// device callback while it copies the list once per block.
    std::mutex mutex;
    /// While a song is loaded: the lane positions (in file order) of the
    /// command and control tracks, which are read in a second pass.
    std::vector<std::int32_t> pendingPositions;
};

/// The view through which the song appends a track while it holds the track-list mutex.
class LockedTrackVector
{
public:
    /// `lock` must hold the list's mutex for the view's whole life.
    LockedTrackVector(TrackVector& list, const std::unique_lock<std::mutex>& lock);

    /// Appends the track (whose parent is the list), named already by the
    /// list's rule; room for it was made before the lock (reserve_more).
    Audio::Track& emplace_back(std::unique_ptr<Audio::Track> track);

private:
    TrackVector& list_;
};

} // namespace Application
