#pragma once
// One lane of a song: its type, name, colour, solo and audition settings and
// its regions, with the two engine objects that render it: its track
// processor (a node of the main graph once its channel is wired) and its
// mixer channel with the strip that carries power, volume and pan.
#include "audio/midi_event.h"
#include "audio/published_id.h"
#include "model/automation_destination.h"
#include "model/document_child.h"
#include "model/metric_value.h"
#include "model/region.h"

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

namespace Application { class Document; }
namespace Score { class Loop; }

namespace Audio {

class Channel;
class ChannelStripProcessor;
class TrackProcessor;
class Transport;

class Track final : public Application::DocumentChild, public Score::Automation::DestinationTarget
{
public:
    enum Type : std::int32_t { audio = 0, instrument = 1, midi = 2, command = 3, control = 4 };

    static constexpr const char* defaultName = "Track";
    static constexpr std::uint32_t opaqueWhite = 0xffffffffu;

    /// A new track of `type` whose parent is the song's track list, with its
    /// channel made, wired and filed in the song's mixer. Throws
    /// std::bad_cast when the parent's parent is no song, std::runtime_error
    /// "Unknown track type" for a type outside 0 to 4. Main thread.
    Track(Type type, Application::Object* parent, Transport& transport);
    /// A copy of `source` for `document`: regions, channel with inserts and
    /// cables, flags, strip settings and processor state. Its parent is the
    /// document's track list, which does not hold it yet (add_track does).
    Track(const Application::Document& document, const Track& source);
    /// Reads a track element with its regions; the song loader links the
    /// channel afterwards (setChannel). Throws std::bad_cast when the parent
    /// is not a song's track list, std::runtime_error for a malformed element,
    /// Audio::Exception "Unable to load state" for a bad processor state.
    Track(const juce::XmlElement* element, Transport& transport);
    /// Stops the engine from reaching the track before it goes.
    ~Track() override;

    int type() const override { return Application::ObjectType::track; }
    /// "track" with its attributes, the region list and the processor state.
    std::unique_ptr<juce::XmlElement> write() const override;
    ConstChildren children() const override { return { regions }; }
    Children children() override { return { regions }; }
    /// The region list, the channel, the region list again.
    Children weakChildren() override;

    std::string destinationKey(const juce::AudioProcessor* processor) const override;
    /// "trackProcessor", "channelStrip", or an insert's id; null for an id
    /// that names nothing. Throws std::bad_cast for an id of another kind of object.
    juce::AudioProcessor* destinationProcessor(const std::string& key) override;

    /// Links the track and its channel; `enabled` is the strip's power. Main thread.
    void setChannel(Channel* channel, bool enabled);
    /// The track is fed only by other tracks: its input has cables, all from channels.
    bool derived() const;
    /// The track, or a track that feeds it through derived tracks, is auditioned.
    bool deep_hover() const;
    /// Sets the colour from a hue (fractions of the colour circle) and returns it.
    std::uint32_t hue(double h);
    /// The record loop that `loop` plays, or null; the caller holds the region list's lock.
    std::shared_ptr<Score::Loop> rec_loop(Score::RegionSequence::Locker& locker, const Score::Loop& loop);

    /// Main thread: empties the region list and appends `replacement` in its order.
    void restore_regions(const std::vector<std::shared_ptr<Score::Region>>& replacement);
    /// Main thread: puts a new region into the list in time order: after the
    /// regions that begin before it, before the others. The engine's searches
    /// rely on that order.
    void insert_region(std::shared_ptr<Score::Region> region);

    Type trackType() const noexcept { return type_; }
    Application::Document* document() const noexcept { return document_; }
    Channel* channel() const noexcept { return channel_.load(); }
    TrackProcessor* processor() const noexcept { return processor_.load(); }
    ChannelStripProcessor* strip() const noexcept { return strip_.load(); }
    /// The processor as long as no graph owns it: the channel hands it to the graph.
    std::unique_ptr<TrackProcessor> takeProcessorForGraph();
    /// Main thread: the channel goes; its nodes take the processor and the strip with them.
    void channelGone();

    /// The quantise note value (looper and note repeat).
    std::atomic<Score::MetricValue> quantizeValue { Score::MetricValue { 1, 16 } };
    std::atomic<bool> solo { false };
    /// The lane may be auditioned by hovering over it.
    bool hoverAudition = false;
    /// The user named the track by hand.
    bool manualName = false;
    Score::RegionSequence regions;
    /// ARGB, alpha in the top byte.
    std::atomic<std::uint32_t> color { opaqueWhite };
    /// The MIDI the processor produced this block, read by tracks cabled from this one. Audio thread.
    /// The track's id as the audio thread reads it. Any thread.
    Application::uuid audio_id() const noexcept { return audioId_.read(); }
    /// Fresh ids for the track and its regions; republishes the audio thread's copy. Main thread.
    Application::IdMap registerNewIdsRec() override;
    /// Whether the track has this id, or had it before a Save As gave it a
    /// new one: what names the track from before (an undo step) still finds it. Main thread.
    bool known_as(const Application::uuid& id) const;

    std::vector<Midi::event_with_address_t> outputEvents;
    /// The device block (the engine's sample count at its start) in which
    /// outputEvents were produced: events of an earlier block are not read
    /// again, so that tracks cabled in a ring do not echo MIDI without end.
    std::int64_t outputEventsBlock = -1;

private:
    /// Lets the processor build what the regions need to play, once the track holds any. Main thread.
    void prepareForRegions_();

    Application::Document* document_;
    Type type_;
    std::atomic<Channel*> channel_ { nullptr };
    std::atomic<TrackProcessor*> processor_ { nullptr };
    std::atomic<ChannelStripProcessor*> strip_ { nullptr };
    std::unique_ptr<TrackProcessor> ownedProcessor_;
    published_id audioId_;
    /// The ids Save As took from the track, oldest first.
    std::vector<Application::uuid> formerIds_;
};

/// Prints "audio", "instrument", "midi", "command" or "control"; throws
/// std::runtime_error "Unknown track type" for any other value.
std::ostream& operator<<(std::ostream& out, Track::Type type);

} // namespace Audio
