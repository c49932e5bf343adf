#pragma once
// An engine root for tests without a device: a stereo pool, the current
// transport slot and a callback lock, and no processing graph.
#include "audio/transport_host.h"
#include "model/stereo_pool.h"

#include <mutex>

namespace vyr::test {

class offline_engine final : public Audio::TransportHost
{
public:
    explicit offline_engine(double deviceRate = 48000.0) : deviceRate(deviceRate), pool(8, 64) {}

    double currentDeviceSampleRate() const override { return deviceRate; }
    Audio::StereoPool& stereoPool() override { return pool; }
    ProcessorNode addTransportProcessor(Audio::Transport&) override { return { ++lastNodeId, processor }; }
    void removeTransportProcessor(std::uint32_t nodeId) override { removedNodes.push_back(nodeId); }
    std::atomic<Audio::Transport*>& currentTransport() override { return current; }
    void withCallbackLock(const std::function<void()>& f) override
    {
        std::lock_guard lock(callbackLock);
        f();
    }

    double deviceRate;
    Audio::StereoPool pool;
    std::atomic<Audio::Transport*> current { nullptr };
    std::mutex callbackLock;
    /// Handed out as every transport's processor; tests may point it at a processor of their own.
    juce::AudioProcessor* processor = nullptr;
    std::uint32_t lastNodeId = 0;
    std::vector<std::uint32_t> removedNodes;
};

} // namespace vyr::test
