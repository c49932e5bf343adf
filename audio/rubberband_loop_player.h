#pragma once
// The loop player the audio track processor holds: it time-stretches and
// transposes through a real-time Rubber Band stretcher when the take follows
// the song tempo or is transposed, and otherwise plays through the resample
// or the plain path. The stretcher's start delay is compensated, so that a
// stretched take starts on the beat its frames belong to. A take whose two
// channels are the same (a mono source) goes through a one-channel
// stretcher, at half the cost, and its output is copied to both channels.
// After each stretched block the player stretches its next block's worth
// ahead, on a worker thread, at the block's ratios: the next block only
// reads it out (a change of tempo or transposition is heard a block later).
// A transposed take is read faster through a transposer ahead of the
// stretcher, or its stretched output slower through one after it; the
// stretcher stays at its own pitch: asked for another pitch, a stretcher
// rebuilds its filters and windows, on the audio thread.
// A player starts without stretchers (they are large): they are built on the
// main thread once its track holds something to play, never on the audio
// thread; until they are there the player plays unstretched.
#include "audio/ahead_job.h"
#include "audio/resample_loop_player.h"
#include "audio/stretcher_reserve.h"
#include "audio/band_limited_reader.h"

#include <atomic>
#include <memory>

namespace Audio {

class RubberbandLoopPlayer final : public ResampleLoopPlayer
{
public:
    /// Frames fed to the stretcher per call.
    static constexpr int chunkFrames = 64;
    /// The widest transposition, in semitones either way; wider ones play as this.
    static constexpr int widestTransposition = 24;
    /// Take frames read per frame fed to the stretcher at the widest transposition up.
    static constexpr double highestRaise = 4.0;

    /// `stretchAhead` false keeps every block's stretching in its own block.
    explicit RubberbandLoopPlayer(int maxBlock = defaultMaxBlock, bool stretchAhead = true);
    ~RubberbandLoopPlayer() override;

    /// Re-targets the player and resets the stretcher: the one-channel one
    /// when the take's channels are the same so far. Audio thread.
    void set(std::shared_ptr<StereoBuffer> buffer, double rate, qv::interval<int> samples, int fadeLength,
             std::int64_t position, bool stretch, bool looped) override;
    /// Chooses the path per block: stretched when the take follows the tempo
    /// and (speed ≠ 1 or semitones ≠ 0), else resampled, else plain. The
    /// stretched path fills `out` from frame 0. Audio thread.
    void processBlock(int start, juce::AudioBuffer<float>& out, int n, double speed, int semitones) override;

    void resize(int maxBlock) override;

    /// Builds the player's stretchers (from the current reserve) unless it
    /// has them; the audio thread takes them up at the next set or block.
    /// Main thread, or a thread the player is not yet shared with.
    void provideStretchers();
    /// Whether the player's stretchers have been built. Any thread.
    bool hasStretchers() const noexcept { return supplied_.load(std::memory_order_acquire) != nullptr; }

    /// Does up to `budget` frames of the work that the first stretched
    /// block of `blockFrames` frames after `set` would do at these ratios
    /// (the stretcher's start pad fed, its start delay dropped, the block's
    /// frames stretched), so that the block only reads them out. Nothing when
    /// such a block would not stretch. The work is done on a worker where
    /// it can be. Audio thread.
    void preroll(double speed, int semitones, int budget, int blockFrames);
    /// Whether no block has played since the last `set`.
    bool fresh() const noexcept { return fresh_; }
    /// The next block is the last this player plays before it is set again:
    /// nothing is stretched ahead after it. Audio thread.
    void lastBlock() noexcept { lastBlock_ = true; }
    /// Whether the stretcher's start-up is done: the next stretched block starts at once.
    bool ready() const noexcept;

    /// Whether a take that follows the tempo goes through the stretcher at
    /// this speed and transposition (when the player has stretchers).
    static bool stretchesAt(double speed, int semitones) noexcept;

    /// Whether the last block ran the stretcher.
    bool stretched() const noexcept { return stretched_; }
    /// Whether the one-channel stretcher plays the take.
    bool stretchesOneChannel() const noexcept;

private:
    void stretchBlock_(juce::AudioBuffer<float>& out, int n, double speed, int semitones);
    /// Feeds one chunk of the take to the stretcher, at the ratios it was given.
    void feed_();
    /// Whether a block at this speed and transposition goes through the stretcher.
    bool stretches_(double speed, int semitones) const noexcept;
    /// Gives the stretcher and the transposer the ratios of this speed and
    /// transposition, within what the stretcher plays without growing: the
    /// tempo is kept, and a transposition that would take the stretcher
    /// past its ratios is narrowed.
    void useRatios_(double speed, int semitones);
    /// Reads `frames` frames of the take at the device rate into `into` from `start`.
    void read_(juce::AudioBuffer<float>& into, int start, int frames);
    /// Reads up to `frames` stretched frames into `into` from `start`,
    /// feeding the stretcher as it needs and dropping what remains of its
    /// start delay; returns the frames read (fewer when it fails).
    int retrieve_(juce::AudioBuffer<float>& into, int start, int frames);
    /// The lowering transposer's input: stretched frames, silence past a failure.
    void lowerSource_(juce::AudioBuffer<float>& into, int start, int frames);
    /// Silence ahead of the first chunk and the delay to drop from the output,
    /// once per set, at the ratios of the first stretched block.
    void prime_();
    /// Feeds up to `budget` frames of that silence; primed once all is fed.
    /// Returns the frames fed.
    int primeSome_(int budget);
    /// Starts the stretcher for `mono` afresh, at the current ratios.
    void use_(bool mono);
    /// The ahead job: the preroll asked for, else feeding the stretcher
    /// until the next block's frames are there.
    void stretchAhead_();
    /// The preroll's work, at the ratios the stretcher was given and the ahead budget.
    void prerollNow_();
    /// Feeds the stretcher until a block of `blockFrames` is there to read,
    /// or `budget` frames are fed.
    void fillBlock_(int blockFrames, int budget);

    /// The stretchers, owned and written by the thread that provides them,
    /// and the audio thread's way to them once they are built.
    std::unique_ptr<LoopStretchers> stretchers_;
    std::atomic<LoopStretchers*> supplied_ { nullptr };
    /// The stretcher in use: the mono one when mono_, else the stereo one;
    /// null while the player has none.
    RubberBand::RubberBandStretcher* stretcher_ = nullptr;
    bool mono_ = false;
    juce::AudioBuffer<float> chunk_ { 2, chunkFrames };
    double timeRatio_ = 1.0;
    /// Transposed up, take frames read per frame fed to the stretcher;
    /// down, stretched frames read per frame played; else 1.
    double raiseSpeed_ = 1.0;
    double lowerSpeed_ = 1.0;
    /// The lowering speed the frames stretched ahead for the next block were
    /// stretched for; none (-1) until a block has played since the last set.
    double aheadLowerSpeed_ = -1.0;
    /// Whether each transposer is in the way since the last set (it then stays, at 1 when not needed).
    bool raising_ = false;
    bool lowering_ = false;
    BandLimitedReader raise_ { chunkFrames, highestRaise,
                               [this](juce::AudioBuffer<float>& into, int start, int frames) { read_(into, start, frames); } };
    /// Sized for blocks of the player's maxBlock.
    BandLimitedReader lower_;
    /// The last frames of the last block, played without the lowering transposer.
    juce::AudioBuffer<float> recent_ { 2, chunkFrames };
    int recentFrames_ = 0;
    /// The stretcher gave no more output this block.
    bool stretcherFailed_ = false;
    bool lastBlock_ = false;
    bool primed_ = false;
    /// Silence still to feed before the first chunk; -1 until priming starts.
    std::int64_t padLeft_ = -1;
    std::int64_t toDrop_ = 0;
    /// Where a preroll drops the start delay.
    juce::AudioBuffer<float> dropped_ { 2, chunkFrames };
    bool stretched_ = false;
    bool fresh_ = false;
    /// What the ahead job stretches for: the frames of the last block (at its ratios, which the stretcher keeps).
    bool stretchesAhead_;
    int aheadFrames_ = 0;
    /// The frames of start-up work a preroll asked for, while it waits to be done.
    int aheadBudget_ = 0;
    /// Last, so that it is joined before anything it works on goes.
    mutable AheadJob ahead_ { [this] { stretchAhead_(); } };
};

} // namespace Audio
