#pragma once
// A loop: the region of audio, instrument and MIDI tracks. A record loop owns
// the takes recorded or imported into it (newest first, at most seven kept);
// a play loop replays the takes of the record loop it names, or a clip of
// its own, from its play offset.
#include "model/mpsc_ring.h"
#include "model/region.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Score {

class Clip;

class Loop final : public Region
{
public:
    /// Entries kept in the take history after every change.
    static constexpr std::size_t keptTakes = 7;

    Loop(Application::uuid id, std::string name, Object* parent, const qv::interval<double>& time, Type type,
         std::string recordLoopName, double playOffset, bool playLooped, bool locked, bool tempoAdjust,
         int pitchChgSemis);
    /// The loop attributes of a loop element with their defaults; no takes yet.
    explicit Loop(const juce::XmlElement* element);
    /// Reads a loop element: region part, loop attributes (with their
    /// defaults) and the current and panic takes from the song's clip registry.
    static std::shared_ptr<Loop> read(const juce::XmlElement& element);

    std::unique_ptr<juce::XmlElement> write() const override;
    Children weakChildren() override;

    std::shared_ptr<Region> clone() const override;
    void splice_left(double delta) override;
    void splice_right(double newLength) override;
    /// A record loop of a song that is recording, with the play position inside it.
    bool recording() const override;
    std::string regionTypeName() const override { return "loop"; }

    // The take history is guarded by the take lock, which the audio thread
    // never waits for: it reads the current and panic takes as they were
    // last published, without the lock, and a change it makes while another
    // thread holds the lock is applied by the next holder (its own view
    // changes at once).

    /// Makes the clip the current take (or empties the history for an empty pointer).
    void performance(std::shared_ptr<Clip> clip);
    /// Makes a new clip the current take, like performance, for a caller that
    /// must not free memory (the recorder on the audio thread): the take the
    /// history no longer keeps is handed back instead of released (null when
    /// the change waits for the lock's holder, who releases it).
    [[nodiscard]] std::shared_ptr<Clip> record_take(std::shared_ptr<Clip> clip);
    /// Removes `clip` from the history when it is the current take (the
    /// previous take becomes current) and hands it back; null otherwise (and
    /// when the change waits for the lock's holder).
    [[nodiscard]] std::shared_ptr<Clip> discard_take(const std::shared_ptr<Clip>& clip);
    /// The current take (entry 0 of the history), or null.
    std::shared_ptr<Clip> current_take() const;
    /// The take history, newest first.
    std::vector<std::shared_ptr<Clip>> takes() const;
    std::shared_ptr<Clip> panic_take() const;
    void panic_take(std::shared_ptr<Clip> clip);
    /// Main thread: applies what the audio thread changed while the lock was held elsewhere.
    void settle();

    /// A play loop's stored offset; a record loop's current take's offset (0 without a take).
    double play_offset() const;
    /// Play loops only: stores the offset, wrapped into the record loop's length when looped.
    void play_offset(double offset);

    /// The loop whose takes this loop sounds, or null; takes the region list's lock.
    std::shared_ptr<Loop> rec_loop();
    /// The same for a caller that holds the region list's lock.
    std::shared_ptr<Loop> rec_loop(RegionSequence::Locker& locker);

    /// A play loop with a current take of its own.
    bool imported() const;

    /// The clip ids the loop's element named as its current and panic takes
    /// but the song's clip registry lacked when it was read (nil when none).
    /// They are written back while the loop has no take of that kind, so a
    /// damaged registry costs no reference. Set only by read().
    const Application::uuid& missing_take() const noexcept { return missingTake_; }
    const Application::uuid& missing_panic_take() const noexcept { return missingPanicTake_; }

    /// For a play loop, the name of the record loop whose takes it plays.
    std::string recordLoopName;
    /// Beats into the record loop's material where playback starts (play loops).
    std::atomic<double> playOffset;
    std::atomic<bool> playLooped;
    std::atomic<bool> locked;
    /// Audio is stretched to the song tempo.
    std::atomic<bool> tempoAdjust;
    /// Used by the MIDI looper.
    std::atomic<bool> retrigger { false };
    /// -1 none, 0-127 a controller number, 128 + n a program change to program n.
    std::atomic<std::int32_t> CCOrPgmValue { -1 };
    /// Transposition in semitones.
    std::atomic<std::int32_t> pitchChgSemis;

private:
    /// Changes of the audio thread that wait for the take lock's holder.
    static constexpr std::size_t deferredChanges = 8;

    /// Reports a change of the take history once the history's lock is released.
    struct TakesChanged
    {
        Loop& loop;
        ~TakesChanged() { loop.changed_(); }
    };

    /// A change of the history the audio thread made while the lock was held.
    struct Deferred
    {
        bool discard = false;
        std::shared_ptr<Clip> clip;
    };

    /// Clips that leave the history: released after the lock, once the audio
    /// thread is not in the middle of reading this loop's takes.
    struct Leaving
    {
        explicit Leaving(const Loop& loop) noexcept : loop(loop) {}
        ~Leaving();
        void add(std::shared_ptr<Clip> clip) noexcept;
        const Loop& loop;
        std::array<std::shared_ptr<Clip>, keptTakes + 2 + deferredChanges> clips;
        std::size_t count = 0;
    };

    /// The take lock on any thread but the audio thread: what the audio
    /// thread deferred is applied when it is taken and again before it goes.
    class TakeLock
    {
    public:
        TakeLock(const Loop& loop, Leaving& leaving);
        ~TakeLock();
        TakeLock(const TakeLock&) = delete;
        TakeLock& operator=(const TakeLock&) = delete;

    private:
        Loop& loop_;
        Leaving& leaving_;
        std::unique_lock<std::mutex> lock_;
    };

    /// Under the lock: the history changes, and what it lets go of goes to `leaving`.
    void perform_(std::shared_ptr<Clip> clip, Leaving& leaving);
    std::shared_ptr<Clip> recordTake_(std::shared_ptr<Clip> clip);
    std::shared_ptr<Clip> discardTake_(const std::shared_ptr<Clip>& clip);
    void applyDeferred_(Leaving& leaving);
    /// Under the lock: the audio thread's copies of the current and panic takes.
    void publish_() noexcept;
    /// The audio thread's change while another thread holds the lock; false when no more fit.
    bool defer_(const Deferred& change);
    /// Audio thread: makes the change under the lock if no other thread holds it, else defers it.
    template <class Change>
    std::shared_ptr<Clip> changeOnAudioThread_(const Deferred& change, Change&& apply);
    /// Audio thread: `read` of a published take, kept from being released meanwhile.
    template <class Read>
    auto withPublished_(const std::atomic<Clip*>& published, Read&& read) const noexcept;
    /// Audio thread: a published take, held.
    std::shared_ptr<Clip> readPublished_(const std::atomic<Clip*>& published) const noexcept;
    /// Whether the history has a current take (as the audio thread sees it).
    bool hasTake_() const noexcept;
    /// Waits until the audio thread is not reading this loop's takes.
    void waitForReader_() const noexcept;

    void clearTakes_();
    /// This loop when it sounds its own takes, else null.
    std::shared_ptr<Loop> searchSelf_();

    /// Guards the take history and the panic take.
    mutable std::mutex takeMutex_;
    std::atomic<Clip*> publishedTake_ { nullptr };
    std::atomic<Clip*> publishedPanic_ { nullptr };
    mutable Utility::MpscRing<Deferred, deferredChanges> deferred_;
    // Eight slots, seven kept: the eighth exists only for the moment of insertion.
    std::array<std::shared_ptr<Clip>, keptTakes + 1> takes_;
    std::size_t takeCount_ = 0;
    std::shared_ptr<Clip> panicTake_;
    Application::uuid missingTake_ {};
    Application::uuid missingPanicTake_ {};
};

/// Under the region list's lock: the nearest region before `loop` (ending no
/// later than it begins) named `loop`'s recordLoopName, provided some region
/// overlaps the loop; null otherwise. The list must be in time order.
std::shared_ptr<Loop> nearest_record_loop(RegionSequence::Locker& locker, const Loop& loop);

/// Under the region list's lock: calls `f` with every record loop whose span
/// holds `beats` strictly inside (one that begins at `beats` is not taken).
template <class F>
void for_each_record_loop_at(RegionSequence::Locker& locker, double beats, F&& f)
{
    const auto& regions = locker.elements();
    auto first = std::partition_point(regions.begin(), regions.end(),
                                      [&](const auto& region) { return region->time().end <= beats; });
    auto last = std::partition_point(first, regions.end(),
                                     [&](const auto& region) { return region->time().begin < beats; });
    for (auto it = first; it != last; ++it)
    {
        const auto span = (*it)->time();
        if ((*it)->regionType() == Region::RecordLoop && span.begin < beats && beats < span.end)
            if (auto* loop = dynamic_cast<Loop*>(it->get()))
                f(*loop);
    }
}

} // namespace Score
