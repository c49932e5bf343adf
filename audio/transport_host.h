#pragma once
// What a transport needs of the engine root: the device's sample rate, the
// pool of clip audio, a node for its processor in the main graph, and the
// device callback's current-transport slot with its lock. The engine root
// implements it; tests implement it without a device.
#include <atomic>
#include <cstdint>
#include <functional>

namespace juce { class AudioProcessor; }

namespace Audio {

class StereoPool;
class Transport;

class TransportHost
{
public:
    /// Where a transport's processor sits in the main graph.
    struct ProcessorNode
    {
        std::uint32_t nodeId = 0;
        /// The processor by which automation destinations recognise the transport; may be null.
        juce::AudioProcessor* processor = nullptr;
    };

    virtual ~TransportHost() = default;

    /// Main thread: the open device's sample rate, or 0 when no device is open.
    virtual double currentDeviceSampleRate() const = 0;
    /// The engine's one pool of clip audio.
    virtual StereoPool& stereoPool() = 0;
    /// Main thread: makes the transport's processor and adds it to the main graph.
    virtual ProcessorNode addTransportProcessor(Transport& transport) = 0;
    /// Main thread: removes the node that addTransportProcessor made.
    virtual void removeTransportProcessor(std::uint32_t nodeId) = 0;
    /// The transport the device callback plays.
    virtual std::atomic<Transport*>& currentTransport() = 0;
    /// Runs `f` while holding the device callback's lock, so that no block runs meanwhile.
    virtual void withCallbackLock(const std::function<void()>& f) = 0;
};

} // namespace Audio
