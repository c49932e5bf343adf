#include "model/stereo_pool.h"

#include <cstring>

namespace Audio {

StereoPool::StereoPool(int chunks, int buffers) : chunkPool(chunks), bufferPool(buffers) {}

StereoBuffer* StereoPool::takeRecord_()
{
    void* storage = bufferPool.take();
    return storage != nullptr ? new (storage) StereoBuffer(&chunkPool) : nullptr;
}

std::shared_ptr<StereoBuffer> StereoPool::sharedBuffer(StereoBuffer* buffer)
{
    BufferPool* records = &bufferPool;
    const auto giveBack = [records](StereoBuffer* held) {
        held->~StereoBuffer();
        records->give(held);
    };
    // Should the control block fail to allocate, shared_ptr applies the deleter itself.
    return std::shared_ptr<StereoBuffer>(buffer, giveBack);
}

std::shared_ptr<StereoBuffer> StereoPool::newBuffer()
{
    StereoBuffer* record = takeRecord_();
    return record != nullptr ? sharedBuffer(record) : nullptr;
}

std::shared_ptr<StereoBuffer> StereoPool::copyBuffer(std::shared_ptr<StereoBuffer> source)
{
    StereoBuffer* record = takeRecord_();
    if (record == nullptr)
        return nullptr;
    record->chunkPool = source->chunkPool;
    auto copy = sharedBuffer(record);
    int copied = 0;
    while (copied < StereoBuffer::slotCount && source->chunks[std::size_t(copied)] != nullptr)
    {
        Chunk* chunk = copy->acquireChunk_(copied);
        if (chunk == nullptr)
            break;
        std::memcpy(chunk->data(), source->chunks[std::size_t(copied)]->data(), sizeof(Chunk));
        ++copied;
    }
    copy->channelsIdentical_.store(source->channelsIdentical());
    copy->frames.exchange(std::min(source->frames.load(), copied * StereoBuffer::chunkFrames));
    return copy;
}

bool StereoPool::reserveMemory()
{
    return chunkPool.reserveMemory() || bufferPool.reserveMemory();
}

} // namespace Audio
