#include "audio/take_supply.h"

#include "audio/transport.h"
#include "model/clip_registry.h"
#include "model/stereo_buffer.h"
#include "model/stereo_pool.h"

#include <algorithm>

namespace Audio {

TakeSupply::~TakeSupply() = default;

void TakeSupply::refill(const Score::ClipRegistry& registry, std::int64_t frames)
{
    std::shared_ptr<Score::Clip> done;
    while (retired_.pop(done))
        done.reset();
    std::shared_ptr<Clip> issued;
    while (issued_.pop(issued))
        issued->setName("Clip " + std::to_string(issued->take));

    // Chunks for takes that outgrow their first one come from the pool, which
    // grows only here, off the audio thread.
    registry.pool().reserveMemory();
    const int samples = static_cast<int>(std::min<std::int64_t>(frames + 2 * Clip::recordedPad, StereoBuffer::capacity));
    while (readyTail_.load() - readyHead_.load() < readyTakes)
    {
        auto clip = std::make_shared<Clip>(registry, 0);
        if (clip->buffer == nullptr)
            return;
        clip->minMaxThumbnail.init(samples, true);
        clip->rmsThumbnail.init(samples, false);
        const std::size_t t = readyTail_.load();
        ready_[t % readyTakes] = std::move(clip);
        readyTail_.store(t + 1);
    }
}

// audio thread
std::shared_ptr<Clip> TakeSupply::take(std::int32_t take, double tempo)
{
    const std::size_t h = readyHead_.load();
    if (h == readyTail_.load())
        return nullptr;
    std::shared_ptr<Clip> clip = std::move(ready_[h % readyTakes]);
    readyHead_.store(h + 1);
    clip->take = take;
    clip->tempo = tempo;
    clip->sample_rate = Transport::defSampleRate.load();
    clip->padSamples = Clip::recordedPad;
    issued_.push(clip);
    return clip;
}

// audio thread
void TakeSupply::retire(std::shared_ptr<Score::Clip> clip)
{
    if (clip != nullptr && !retired_.push(clip))
        clip.reset();
}

} // namespace Audio
