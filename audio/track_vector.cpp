#include "audio/track_vector.h"

#include <algorithm>
#include <cassert>

namespace Application {

TrackVector::~TrackVector()
{
    destroyAll();
}

void TrackVector::destroyAll()
{
    std::vector<std::unique_ptr<Audio::Track>> leaving;
    // Room made before the lock, which the device callback waits for.
    leaving.reserve(size());
    {
        std::lock_guard guard(mutex);
        while (!empty())
            leaving.push_back(take((*this)[size() - 1]));
    }
    for (auto& track : leaving)
        track.reset();
}

void TrackVector::reserve_more(std::size_t count)
{
    if (size() + count <= capacity())
        return;
    std::vector<std::unique_ptr<Audio::Track>> room;
    room.reserve(std::max(size() + count, 2 * capacity()));
    {
        std::lock_guard guard(mutex);
        move_into(room);
    }
}

LockedTrackVector::LockedTrackVector(TrackVector& list, const std::unique_lock<std::mutex>& lock) : list_(list)
{
    assert(lock.owns_lock() && lock.mutex() == &list.mutex);
    (void)lock;
}

Audio::Track& LockedTrackVector::emplace_back(std::unique_ptr<Audio::Track> track)
{
    return list_.OwnedArray::emplace_back(std::move(track));
}

} // namespace Application
