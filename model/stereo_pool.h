#pragma once
// The engine's one pool of clip audio: chunks and buffer records taken from
// two lock-free pools that never return memory to the system while the
// engine lives.
#include "model/stereo_buffer.h"

#include <memory>

namespace Audio {

class StereoPool
{
public:
    using BufferPool = Utility::MemPool<StereoBuffer, sizeof(StereoBuffer)>;

    static constexpr int defaultChunks = 256;
    static constexpr int defaultBuffers = 2078;

    explicit StereoPool(int chunks = defaultChunks, int buffers = defaultBuffers);

    /// A new, empty pooled buffer; null only on a real-time thread when no record is free.
    std::shared_ptr<StereoBuffer> newBuffer();
    /// A new pooled buffer holding a copy of the source's audio.
    std::shared_ptr<StereoBuffer> copyBuffer(std::shared_ptr<StereoBuffer> source);
    /// Wraps a record of this pool so that releasing the last holder returns it and its chunks.
    std::shared_ptr<StereoBuffer> sharedBuffer(StereoBuffer* buffer);
    /// Grows the chunk pool, or else the buffer pool, when less than a third is free.
    /// Never on a real-time thread.
    bool reserveMemory();

    ChunkPool chunkPool;
    BufferPool bufferPool;

private:
    StereoBuffer* takeRecord_();
};

} // namespace Audio
