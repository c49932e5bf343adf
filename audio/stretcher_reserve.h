#pragma once
// Building a real-time stretcher takes a millisecond or more, and a song of
// many audio tracks builds hundreds of them while it opens. Each loop player
// holds two: a one-channel stretcher for takes whose channels are the same
// (mono sources, at half the cost) and a two-channel one for stereo takes.
// A reserve builds them ahead, in parallel on the worker threads, while the
// song is read; the loop players made meanwhile take theirs from it instead
// of building them.
// Nothing here runs on the audio thread.
#include <cstddef>
#include <future>
#include <memory>
#include <vector>

namespace RubberBand { class RubberBandStretcher; }

namespace Audio {

/// The stretchers of one loop player.
struct LoopStretchers
{
    std::unique_ptr<RubberBand::RubberBandStretcher> mono;
    std::unique_ptr<RubberBand::RubberBandStretcher> stereo;
};

class StretcherReserve
{
public:
    /// The time ratios a stretcher plays without changing its buffers, the
    /// longest as it was built for. Beyond the longest it would grow its
    /// output ring, and below the shortest change its window: either
    /// allocates, wherever the ratio is set. The song's tempos (60 to 230
    /// bpm) stretch a take by up to 230/60 either way; the longest leaves
    /// room for a take transposed two octaves up at its own tempo.
    static constexpr double longestTimeRatio = 4.0;
    static constexpr double shortestTimeRatio = 0.19;

    /// The stretchers every loop player uses, built on the calling thread.
    static LoopStretchers build();

    /// Main thread: starts building the stretchers of `count` loop players on
    /// the worker threads; while the reserve lives, loop players take theirs from it.
    /// Reserves do not nest: an inner one is inert.
    explicit StretcherReserve(std::size_t count);
    /// Waits for the builds still running and frees what nobody took.
    ~StretcherReserve();
    StretcherReserve(const StretcherReserve&) = delete;
    StretcherReserve& operator=(const StretcherReserve&) = delete;

    /// The next stretchers of the current reserve (waiting for them when
    /// they are still being built); else built here. Main thread for
    /// reserved ones; any thread but the audio thread otherwise.
    static LoopStretchers take();

    /// How many of the reserved players' stretchers nobody has taken yet. Main thread.
    std::size_t left() const noexcept { return pending_.size() - next_; }

private:
    std::vector<std::future<LoopStretchers>> pending_;
    std::size_t next_ = 0;
    bool active_ = false;
};

} // namespace Audio
