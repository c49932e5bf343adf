#include "audio/stretcher_reserve.h"

#include "audio/rubberband_loop_player.h"
#include "base/dispatch.h"

#include <rubberband/RubberBandStretcher.h>

namespace Audio {

namespace {

constexpr std::size_t stretcherRate = 44100;

/// The reserve loop players take from; main thread only.
StretcherReserve* current = nullptr;

std::unique_ptr<RubberBand::RubberBandStretcher> buildStretcher(std::size_t channels)
{
    // A real-time stretcher sizes its output for the time ratio it is built
    // with: a later, longer one would grow it where it is set, on the audio thread.
    auto stretcher = std::make_unique<RubberBand::RubberBandStretcher>(
        stretcherRate, channels, RubberBand::RubberBandStretcher::OptionProcessRealTime,
        StretcherReserve::longestTimeRatio, 1.0);
    stretcher->setMaxProcessSize(RubberbandLoopPlayer::chunkFrames);
    stretcher->setTimeRatio(1.0);
    return stretcher;
}

} // namespace

LoopStretchers StretcherReserve::build()
{
    return { buildStretcher(1), buildStretcher(2) };
}

StretcherReserve::StretcherReserve(std::size_t count)
{
    if (!ns::is_main_thread() || current != nullptr)
        return;
    pending_.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        pending_.push_back(ns::async_queue(ns::global_queue(), [] { return build(); }));
    active_ = true;
    current = this;
}

StretcherReserve::~StretcherReserve()
{
    if (active_)
        current = nullptr;
    // The workers may still be building: their results go with the futures.
    for (auto& future : pending_)
        if (future.valid())
            future.wait();
}

LoopStretchers StretcherReserve::take()
{
    if (current != nullptr && ns::is_main_thread() && current->next_ < current->pending_.size())
    {
        auto& future = current->pending_[current->next_++];
        try
        {
            return future.get();
        }
        catch (...)
        {
            // A build that failed on a worker is tried again here, where its error reaches the caller.
        }
    }
    return build();
}

} // namespace Audio
