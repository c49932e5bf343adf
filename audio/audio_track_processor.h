#pragma once
// The track processor of audio tracks. Each block it plays the loops of the
// track under the play head (at most two, crossfaded at their edges) through
// loop players that follow the song tempo, records the track's input into a
// new take of each unlocked record loop the block reaches while the
// transport records, passes the input through while the track is
// auditioned, fed by other tracks or recording, and reacts to stops, jumps
// and panics.
#include "audio/region_window.h"
#include "audio/rubberband_loop_player.h"
#include "audio/take_supply.h"
#include "model/audio_clip.h"
#include "audio/track_processor.h"
#include "model/thumbnail_processor.h"

#include <array>
#include <atomic>
#include <memory>

namespace Score { class Loop; }
namespace ns { class scoped_repeating_timer; }

namespace Audio {

class AudioTrackProcessor final : public TrackProcessor
{
public:
    /// Frames the render buffers hold at least; a device with longer blocks grows them when it starts.
    static constexpr int minBlockCapacity = 5120;
    /// The pre-roll of a take and the width of the fades at region edges, in frames.
    static constexpr int edgeFrames = 128;
    /// The loop players (each with its stretchers) a processor holds: one per
    /// crossfaded loop, and one made ready ahead of the song loop's wrap.
    static constexpr std::size_t loopPlayers = 3;

    AudioTrackProcessor(Transport& transport, Track& track);
    ~AudioTrackProcessor() override;

    const juce::String getName() const override { return "AudioTrackProcessor"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    /// Main thread: sizes the render buffers for the device's block.
    void prepareToPlay(double sampleRate, int block) override;
    void getStateInformation(juce::MemoryBlock& block) override;
    void setStateInformation(const void* data, int size) override;

    /// Audio thread.
    void processBlock_(double beginBeat, double endBeat, double outputLatencyBeats, juce::AudioBuffer<float>& audio,
                       juce::MidiBuffer& midi) override;
    std::unique_ptr<TrackProcessor> clone(Transport& transport, Track& track) const override;
    /// Sizes the loop players for the device's blocks, builds their
    /// stretchers and what recording a take needs, once: until then the
    /// players are too small to play, and the processor plays and records no
    /// loop. Main thread.
    void prepareForRegions() override;
    /// Whether the loop players are ready to play. Any thread.
    bool playersReady() const noexcept { return playersReady_.load(std::memory_order_acquire); }
    /// Audio thread, with the track's region list locked: makes the loop's
    /// panic take current and stops recording into it.
    void panic(Score::Loop& loop) override;

    /// Main thread: makes new takes ready for the recorder, sized for the
    /// track's longest record loop, and releases the clips it let go of. A
    /// timer calls it while the processor lives on the main thread.
    void prepareTakes();
    /// Set when a take could not start because none was ready; cleared by prepareTakes.
    std::atomic<bool> missedTake { false };
    /// Stretched starts whose stretcher start-up ran in the very block that
    /// played them (some ten blocks' work there), since the processor was made.
    std::atomic<std::uint32_t> unreadyStarts { 0 };
    /// Spare players set again, start-up and all, for the start they were
    /// already set for (the start moved), since the processor was made.
    std::atomic<std::uint32_t> spareResets { 0 };

private:
    struct Entry
    {
        std::shared_ptr<Score::Loop> loop;
        std::shared_ptr<Score::Loop> recordLoop;
        std::shared_ptr<Clip> take;
    };

    struct WriteState
    {
        std::shared_ptr<Score::Loop> loop;
        std::int64_t position = -1;
        double lastBeat = -1.0;
        std::shared_ptr<Clip> clip;
        /// Made with the players: only a track that holds regions records.
        std::unique_ptr<ThumbnailProcessor> thumbnails;
        std::atomic<bool> stopped { false };
    };

    /// How a loop plays in a block: what its player is set to and how it stretches.
    struct Plan
    {
        double offset = 0.0;
        std::int64_t position = 0;
        qv::interval<int> samples {};
        int fadeLength = 0;
        bool stretch = false;
        bool looped = false;
        double speed = -1.0;
        int semitones = 0;
        friend bool operator==(const Plan&, const Plan&) = default;
    };

    struct ReadState
    {
        std::shared_ptr<Score::Loop> loop;
        double regionBegin;
        double startOffset;
        std::shared_ptr<Clip> clip;
        /// Made too small to play: sized when the track first holds regions.
        RubberbandLoopPlayer player { RubberbandLoopPlayer::chunkFrames };
        /// The plan the player was last set for.
        Plan aimed;
        /// Set ahead of where it plays; a reset leaves it until it has played.
        bool standingBy = false;

        void forget();
        /// Whether the player plays this entry's take from its region and offset.
        bool plays(const Entry& entry, const Plan& plan) const;
        /// Whether the player was set for this plan and has not played since:
        /// for exactly this plan, or for it at another speed where it is
        /// stretched at both (a tempo changed after the player was set ahead;
        /// its stretcher takes the new ratio as it runs, and is not started
        /// again). At another speed the start may also have moved in the take
        /// by a millisecond at most: the player then starts where it was set.
        bool waitsFor(const Entry& entry, const Plan& plan) const;
        /// Whether the player was set ahead and has not played since.
        bool standsBy() const noexcept { return standingBy && player.fresh(); }
    };

    /// The block [I0, I1) of n frames at the block's tempo and rate.
    struct Block
    {
        double begin;
        double end;
        int n;
        double rate;
        double tempo;
        double margin;
        double frames(double beats) const;
    };

    /// Finds the loops under the block, unless the region list is unchanged
    /// and the block still lies within the window of the last search.
    void collectLoops_(const Block& block);
    /// The loops under the block into `loops`; returns the window they stand for.
    RegionWindow findLoops_(const Block& block, std::array<Entry, 2>& loops) const;
    /// Where and how the entry's loop plays in the block.
    Plan plan_(const Block& block, const Entry& entry) const;
    /// Sets the state's player for the entry as planned.
    void aim_(ReadState& state, const Entry& entry, const Plan& plan);
    /// Ahead of the wrap of the song loop, readies players for the block the
    /// wrap plays from; false when no wrap is near.
    bool prerollWrap_(const Block& block);
    /// Ahead of the next loop's start, readies a player for the block that starts it.
    void prerollNext_(const Block& block);
    /// Whether a read state plays the entry's take from its region now.
    bool playing_(const Entry& entry) const;
    /// Sets a player that plays nothing now where each loop played in `after`
    /// plays from (in `then` where `after` plays no loop; again only when the
    /// block, the tempo, the region list or the plan changed) and does up to
    /// `budget` frames of its stretcher's start-up. `beside` leaves out the
    /// loops a read state plays now, as they go on into `after`.
    void prerollStandby_(const Block& after, const Block* then, int budget, bool beside);
    /// The players that play nothing now, the spare first.
    std::array<std::unique_ptr<ReadState>*, loopPlayers> idlePlayers_();
    /// A player set ahead for exactly this plan, other than `slot`'s own; null when none.
    std::unique_ptr<ReadState>* readyFor_(const Entry& entry, const Plan& plan, const std::unique_ptr<ReadState>& slot);
    /// Sizes what playing and recording loops use for blocks of `capacity` frames. Main thread.
    void sizeForLoops_(int capacity);
    /// Lets go of the takes of the players set ahead.
    void dropStandby_();
    /// What a render records: its input and the take counter it belongs to,
    /// and the frames of input from just before it (the wrap's), which a take
    /// begun after its pre-roll point records first.
    struct RecordSource
    {
        const juce::AudioBuffer<float>& input;
        std::int32_t nextTake;
        const juce::AudioBuffer<float>* earlier = nullptr;
        int earlierFrames = 0;
    };
    void record_(const Block& block, const RecordSource& source);
    /// Whether this render may be the first half of a song loop's wrap,
    /// which the sequencer renders with silence for input.
    bool mayBeWrapsFirstRender_(const Block& block) const;
    /// Keeps a render that may be a wrap's first half, with its input, to be recorded with the next.
    void hold_(const Block& block, std::int32_t nextTake);
    /// Records a held render, with the device's input where it was a wrap's
    /// first half (the start of `audio`), and hands the takes the wrap cut
    /// short of their post-roll to the tails. Returns the frames of this
    /// render that lie before the wrap (0 when it is no wrap).
    int recordHeld_(const Block& block, const juce::AudioBuffer<float>& audio);
    /// Writes the input from frame `from` on into the takes finishing their post-roll.
    void writeTails_(const juce::AudioBuffer<float>& input, int from, int n);
    void finishTails_();
    /// Keeps the last frames of the device's input, for the pre-roll of a take begun after a wrap.
    void rememberInput_(const juce::AudioBuffer<float>& input, int n);
    void render_(const Block& block, juce::AudioBuffer<float>& out);
    void play_(const Block& block, const Entry& entry, int slot, juce::AudioBuffer<float>& out);
    bool accepted_(const Block& block, const Entry& entry) const;
    void monitor_(juce::AudioBuffer<float>& out, int n, bool monitor);
    bool newTake_(int slot, const std::shared_ptr<Score::Loop>& loop, std::int32_t number);
    void recordLoop_(int slot, Score::Loop& loop, double endBeat, const juce::AudioBuffer<float>& input, int start, int n);
    void discardUnfinishedTake_(const Block& block);
    void resetSlot_(WriteState& slot);
    void reset_();
    void release_(std::shared_ptr<Clip>& clip);
    /// Releases a take the recorder has done writing.
    void releaseWritten_(std::shared_ptr<Clip>& clip);
    bool unlockedRecordLoop_(const Score::Loop* loop) const;

    double lastEndBeat_ = 0.0;
    std::array<Entry, 2> loops_;
    /// The region list's version and the window for which loops_ stands.
    std::uint64_t loopsVersion_ = 0;
    RegionWindow loopsWindow_;
    std::array<WriteState, 2> writeStates_;
    /// A render that may have been the first half of a wrap, recorded with the next.
    struct HeldRender
    {
        Block block {};
        int frames = 0;
        std::int32_t nextTake = 0;
    };
    HeldRender held_;
    juce::AudioBuffer<float> heldInput_;
    /// The input of the last edgeFrames frames before this render, while recording.
    juce::AudioBuffer<float> recentInput_ { 2, edgeFrames };
    int recentFrames_ = 0;
    /// A take that a wrap cut short of its post-roll, written on with the input after the wrap.
    struct Tail
    {
        std::shared_ptr<Clip> clip;
        std::int64_t position = 0;
        int remaining = 0;
        /// Made with the players, as a write state's.
        std::unique_ptr<ThumbnailProcessor> thumbnails;
    };
    std::array<Tail, 2> tails_;
    std::array<std::unique_ptr<ReadState>, 2> readStates_;
    /// The spare player: made ready ahead of where playing starts and of the
    /// song loop's wrap (with a read state that plays nothing then), swapped
    /// in where it is needed.
    std::unique_ptr<ReadState> standby_;
    /// The read states above, as made: the audio thread swaps them between
    /// their places, the main thread reaches their players through these.
    std::array<ReadState*, loopPlayers> madeStates_ {};
    std::atomic<bool> playersReady_ { false };
    /// A loop a block ahead plays, and that block: what a player is set ahead for.
    struct Upcoming
    {
        Entry entry;
        Block target {};
    };
    /// The loops the searched block plays (or the block after it), and the
    /// block and the region list version the search was made for.
    std::array<Upcoming, 2> upcoming_;
    Block upcomingFor_ {};
    std::uint64_t upcomingVersion_ = 0;
    /// The next region's begin, the region list version, block size, tempo
    /// and the blocks' first frames modulo their size of the search for the
    /// block that starts it, and that block's first frame (-1 when none starts it).
    struct NextStart
    {
        double regionBegin = 0.0;
        std::uint64_t version = 0;
        int n = 0;
        double tempo = 0.0;
        std::int64_t phase = -1;
        std::int64_t frame = -1;
    };
    NextStart nextStart_;
    std::array<juce::AudioBuffer<float>, 2> loopBuffers_;
    juce::AudioBuffer<float> inputCopy_;
    std::shared_ptr<Score::Loop> panicLoop_;
    double tempo_ = 120.0;
    bool inputPassed_ = false;
    TransportState state_ = TransportState::Stopped;
    TakeSupply<Clip> supply_;
    std::unique_ptr<ns::scoped_repeating_timer> supplyTimer_;
};

} // namespace Audio
