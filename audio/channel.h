#pragma once
// The mixer channel of one track: a connectable with one input and one
// output terminal per kind, whose three nodes in the main graph carry the
// track's signal: the track's processor, an inner graph holding the insert
// chain (input node, the inserts in order, output node), and the strip.
#include "audio/cable_type.h"
#include "audio/connectable.h"
#include "audio/insert.h"
#include "model/owned_array.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Audio {

class ChannelStripProcessor;
class Mixer;
class Patchbay;
class Track;

/// One element of a channel's insert chain: what it accepts, its node in the
/// inner graph, what it produces.
struct ContainerElement
{
    std::optional<CableType> input;
    std::uint32_t nodeId = 0;
    std::optional<CableType> output;
};

class Channel final : public Connectable
{
public:
    static constexpr std::uint32_t noNode = 0xffffffffu;

    /// The kind of a new channel for a track type: stereo for audio and
    /// instrument tracks, MIDI for MIDI tracks, command for command and control tracks.
    static CableType cableTypeFor(int trackType);

    /// A new channel for `track` in `mixer`'s channel list, not yet wired (init).
    Channel(Track& track, Mixer& mixer);
    /// A copy of `source`'s bays for a copied track, not yet wired: the
    /// copying track adds the inserts, the nodes and the cables.
    Channel(Track& track, Mixer& mixer, const Channel& source);
    /// Reads a channel element with its terminals and inserts; wire it with
    /// init(element). Throws std::runtime_error for an element that is not a
    /// channel the system writes.
    Channel(const juce::XmlElement* element, Context& context, Patchbay& patchbay);
    /// Disconnects the channel's cables, takes its nodes out of the main graph
    /// and stops its track processor from touching the track.
    ~Channel() override;

    int type() const override { return Application::ObjectType::channel; }
    /// The connectable's element, then "track", "cableType", "volume", "pan" and the inserts.
    std::unique_ptr<juce::XmlElement> write() const override;
    ConstChildren children() const override;
    Children children() override;
    Children weakChildren() override { return children(); }

    /// Wires the channel: its nodes, then for a new channel (null) its four
    /// terminals, for a read one the saved inserts, volume and pan.
    void init(const juce::XmlElement* element);
    /// Adds the track processor, the inner graph and a new strip to the main
    /// graph and wires them by the track's type; the processor's node in the
    /// low 32 bits, the strip's in the high 32 bits.
    std::uint64_t setupBasicIos();
    /// Links an insert that is in `inserts` into the chain at its position.
    void connect_insert(const Insert& insert);
    void connect_insert_elements(const ContainerElement& a, const ContainerElement& b);
    void disconnect_insert_elements(const ContainerElement& a, const ContainerElement& b);
    /// Whether the plug-in of `pluginIndex` fits at `position` (or replacing the insert there).
    bool can_emplace_insert(int position, int pluginIndex, bool replace);
    void emplace_insert(int position, std::unique_ptr<Insert> insert);
    /// Removes and destroys an insert of this channel; others are ignored.
    void erase_insert(Insert* insert);
    /// The strip, found in the main graph; null when absent.
    ChannelStripProcessor* channelStripProcessor() const;

    Patchbay& patchbay;
    /// The track whose channel this is; the audio thread reads it while gathering MIDI.
    std::atomic<Track*> track { nullptr };
    juce::AudioProcessorGraph& mainGraph;
    CableType cableType;
    /// The insert chain's graph; the main graph owns it once it is a node there.
    juce::AudioProcessorGraph* innerGraph = nullptr;
    std::uint32_t innerNodeId = noNode;
    Application::OwnedArray<Insert> inserts;
    std::vector<ContainerElement> chain;

private:
    std::unique_ptr<juce::AudioProcessorGraph> ownedInnerGraph_;
};

} // namespace Audio
