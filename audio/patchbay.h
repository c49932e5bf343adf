#pragma once
// The application's hardware side: the connectable whose terminals stand for
// the audio device's channels and the MIDI ports, which song channels cable
// to exactly as they cable to each other. One per application, parent of no
// song.
#include "audio/connectable.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Audio {

class Context;

class Patchbay final : public Connectable
{
public:
    static constexpr std::uint32_t noNode = 0xffffffffu;

    /// Named "Patchbay" below the object root, with the id derived from that
    /// path; installs the transport's play head on the main graph. Makes no
    /// terminals yet (reset does). Main thread.
    explicit Patchbay(Context& context);
    ~Patchbay() override;

    int type() const override { return Application::ObjectType::patchbay; }

    /// Builds the hardware side for the open device (apply_audio_changes with no change).
    void reset();
    /// The device-change transaction (main thread): takes the hardware nodes
    /// out of the main graph, runs `change`, takes the device's rate as the
    /// engine's rate, adds new input and output nodes with the stereo output
    /// terminal "Master", plays the main graph from the device callback and
    /// installs the callback on the device. The graph runs again afterwards,
    /// also when `change` throws.
    void apply_audio_changes(const std::function<void()>& change);

    /// The "Master" terminal, the first stereo output; null before reset.
    Terminal* master() noexcept { return audioOutputs.at(0); }

    std::uint32_t audioInputNode = noNode;
    std::uint32_t audioOutputNode = noNode;
    std::uint32_t midiOutputNode = noNode;

private:
    /// A cable that lost its hardware end in a transaction, to be linked again by name.
    struct LooseEnd
    {
        Cable* cable;
        bool atSource;
    };

    std::vector<LooseEnd> removeHardware_();
    void addHardware_();
    void relink_(const std::vector<LooseEnd>& looseEnds);
};

} // namespace Audio
