#pragma once
// Building a real-time stretcher takes a millisecond or more, and a song of
// many audio tracks builds hundreds of them while it opens. A reserve builds
// them ahead, in parallel on the worker threads, while the song is read; the
// loop players made meanwhile take theirs from it instead of building one.
// Nothing here runs on the audio thread.
#include <cstddef>
#include <future>
#include <memory>
#include <vector>

namespace RubberBand { class RubberBandStretcher; }

namespace Audio {

class StretcherReserve
{
public:
    /// The stretcher every loop player uses, built on the calling thread.
    static std::unique_ptr<RubberBand::RubberBandStretcher> build();

    /// Main thread: starts building `count` stretchers on the worker
    /// threads; while the reserve lives, loop players take theirs from it.
    /// Reserves do not nest: an inner one is inert.
    explicit StretcherReserve(std::size_t count);
    /// Waits for the builds still running and frees what nobody took.
    ~StretcherReserve();
    StretcherReserve(const StretcherReserve&) = delete;
    StretcherReserve& operator=(const StretcherReserve&) = delete;

    /// The next stretcher of the current reserve (waiting for it when it is
    /// still being built); else one built here. Main thread for a reserved
    /// one; any thread but the audio thread otherwise.
    static std::unique_ptr<RubberBand::RubberBandStretcher> take();

    /// How many of the reserved stretchers nobody has taken yet. Main thread.
    std::size_t left() const noexcept { return pending_.size() - next_; }

private:
    std::vector<std::future<std::unique_ptr<RubberBand::RubberBandStretcher>>> pending_;
    std::size_t next_ = 0;
    bool active_ = false;
};

} // namespace Audio
