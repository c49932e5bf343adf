#include "model/loop.h"

#include "model/xml_names.h"

#include "application/document.h"
#include "audio/transport.h"
#include "model/clip.h"
#include "model/clip_registry.h"
#include "model/guid.h"
#include "model/realtime_thread.h"
#include "model/unheld_release.h"
#include "model/xml_values.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace Score {

namespace names = Utility::xml_names;

namespace {

/// The record-loop name of a loop element: the legacy id of a record loop
/// names a live loop whose name is taken; otherwise its "recordLoopName".
std::string recordLoopNameOf(const juce::XmlElement& element)
{
    if (element.hasAttribute(names::legacy::recordLoop))
    {
        const auto* named
            = dynamic_cast<const Loop*>(Application::Object::forId(Utility::read_text(element, names::legacy::recordLoop)));
        return named != nullptr ? named->name() : std::string();
    }
    return Utility::read_text(element, names::recordLoopName);
}

/// The clip of the song's registry that a child element's "id" names, or
/// null; `missing` receives a named id the registry lacks.
std::shared_ptr<Clip> clipNamedBy(const ClipRegistry* registry, const juce::XmlElement* child,
                                  Application::uuid& missing)
{
    if (registry == nullptr || child == nullptr)
        return nullptr;
    const auto id = qv::guid::fromString(Utility::read_text(*child, names::id));
    auto clip = registry->find(id);
    if (clip == nullptr && !id.is_nil())
        missing = id;
    return clip;
}

void writeTakeReference(juce::XmlElement& element, const juce::Identifier& tag, const Application::uuid& id)
{
    element.createNewChildElement(tag)->setAttribute(names::id, juce::String(qv::guid::toString(id)));
}

/// The clip id of the legacy form: the tag of the first child of the child so named.
const juce::XmlElement* legacyCurrentTake(const juce::XmlElement& element, juce::XmlElement& holder)
{
    for (const auto* child : element.getChildIterator())
        if (child->getStringAttribute(names::name) == names::legacy::mru_clips_.toString())
        {
            if (const auto* first = child->getFirstChildElement())
            {
                holder.setAttribute(names::id, first->getTagName());
                return &holder;
            }
            return nullptr;
        }
    return nullptr;
}

} // namespace

Loop::Loop(Application::uuid id, std::string name, Object* parent, const qv::interval<double>& time, Type type,
           std::string recordLoopName, double playOffset, bool playLooped, bool locked, bool tempoAdjust,
           int pitchChgSemis)
    : Region(id, std::move(name), parent, time, type), recordLoopName(std::move(recordLoopName)),
      playOffset(playOffset), playLooped(playLooped), locked(locked), tempoAdjust(tempoAdjust),
      pitchChgSemis(pitchChgSemis)
{
}

Loop::Loop(const juce::XmlElement* element)
    : Region(element, false), recordLoopName(recordLoopNameOf(*element)),
      playOffset(Utility::read_double(*element, names::playOffset, 0.0)),
      playLooped(Utility::read_bool(*element, names::playLooped, true)),
      locked(Utility::read_bool(*element, names::locked, false)),
      tempoAdjust(Utility::read_bool(*element, names::tempoAdjust, false)),
      retrigger(Utility::read_bool(*element, names::retrigger, false)),
      CCOrPgmValue(Utility::read_int(*element, names::CCOrPgmValue, -1)),
      pitchChgSemis(Utility::read_int(*element, names::pitchChgSemis, 0))
{
}

std::shared_ptr<Loop> Loop::read(const juce::XmlElement& element)
{
    auto loop = std::make_shared<Loop>(&element);
    const Application::Document* song = Application::song_of(loop->parent());
    const ClipRegistry* registry = song != nullptr ? &song->clipRegistry : nullptr;
    loop->panic_take(clipNamedBy(registry, Utility::child_ignoring_case(element, names::panicPerformance),
                                 loop->missingPanicTake_));
    juce::XmlElement legacy(names::performance);
    const auto* current = Utility::child_ignoring_case(element, names::performance);
    if (current == nullptr)
        current = legacyCurrentTake(element, legacy);
    if (current != nullptr)
        loop->performance(clipNamedBy(registry, current, loop->missingTake_));
    return loop;
}

std::unique_ptr<juce::XmlElement> Loop::write() const
{
    auto element = Region::write();
    element->setAttribute(names::recordLoopName, juce::String::fromUTF8(recordLoopName.c_str()));
    Utility::write_double(*element, names::playOffset, playOffset.load());
    Utility::write_bool(*element, names::playLooped, playLooped.load());
    Utility::write_bool(*element, names::locked, locked.load());
    Utility::write_bool(*element, names::tempoAdjust, tempoAdjust.load());
    element->setAttribute(names::pitchChgSemis, pitchChgSemis.load());
    Utility::write_bool(*element, names::retrigger, retrigger.load());
    element->setAttribute(names::CCOrPgmValue, CCOrPgmValue.load());
    if (const auto current = current_take())
        writeTakeReference(*element, names::performance, current->id());
    else if (!missingTake_.is_nil())
        writeTakeReference(*element, names::performance, missingTake_);
    if (const auto panic = panic_take())
        writeTakeReference(*element, names::panicPerformance, panic->id());
    else if (!missingPanicTake_.is_nil())
        writeTakeReference(*element, names::panicPerformance, missingPanicTake_);
    return element;
}

Application::Object::Children Loop::weakChildren()
{
    Children result;
    if (const auto panic = panic_take())
        result.emplace_back(*panic);
    return result;
}

std::shared_ptr<Region> Loop::clone() const
{
    const auto span = time();
    auto copy = std::make_shared<Loop>(genRandomId(), name(), nullptr, span, regionType(), recordLoopName,
                                       playOffset.load(), playLooped.load(), locked.load(), tempoAdjust.load(),
                                       pitchChgSemis.load());
    Leaving leaving(*this);
    const TakeLock lock(*this, leaving);
    copy->takes_ = takes_;
    copy->takeCount_ = takeCount_;
    copy->panicTake_ = panicTake_;
    copy->missingTake_ = missingTake_;
    copy->missingPanicTake_ = missingPanicTake_;
    copy->publish_();
    return copy;
}

namespace {

/// The thread whose reads of a loop's takes bypass the lock: only the audio
/// thread reads that way, so one place names the loop it is reading.
std::atomic<const Loop*> audioReading { nullptr };

} // namespace

Loop::Leaving::~Leaving()
{
    if (count == 0)
        return;
    loop.waitForReader_();
    // The audio thread may hold one still (a player's take): it never
    // drops the last reference to one.
    for (std::size_t i = 0; i < count; ++i)
        Utility::release_when_unheld(std::move(clips[i]));
}

void Loop::Leaving::add(std::shared_ptr<Clip> clip) noexcept
{
    if (clip != nullptr && count < clips.size())
        clips[count++] = std::move(clip);
}

Loop::TakeLock::TakeLock(const Loop& loop, Leaving& leaving)
    : loop_(const_cast<Loop&>(loop)), leaving_(leaving), lock_(loop.takeMutex_)
{
    loop_.applyDeferred_(leaving_);
}

Loop::TakeLock::~TakeLock()
{
    // The audio thread may have deferred a change while this lock was held.
    loop_.applyDeferred_(leaving_);
}

void Loop::applyDeferred_(Leaving& leaving)
{
    deferred_.drain([&](Deferred& change) {
        if (change.discard)
            leaving.add(discardTake_(change.clip));
        else
            leaving.add(recordTake_(std::move(change.clip)));
        change.clip.reset();
    });
}

void Loop::publish_() noexcept
{
    publishedTake_.store(takeCount_ > 0 ? takes_[0].get() : nullptr, std::memory_order_seq_cst);
    publishedPanic_.store(panicTake_.get(), std::memory_order_seq_cst);
}

void Loop::waitForReader_() const noexcept
{
    while (audioReading.load(std::memory_order_seq_cst) == this)
    {
    }
}

template <class Read>
auto Loop::withPublished_(const std::atomic<Clip*>& published, Read&& read) const noexcept
{
    // A writer that replaces the published take waits, before it releases
    // the old one, until this read is over: the clip is still held by the
    // history (or by the writer) while it is read.
    audioReading.store(this, std::memory_order_seq_cst);
    auto result = read(published.load(std::memory_order_seq_cst));
    audioReading.store(nullptr, std::memory_order_release);
    return result;
}

std::shared_ptr<Clip> Loop::readPublished_(const std::atomic<Clip*>& published) const noexcept
{
    return withPublished_(published, [](Clip* clip) {
        return clip != nullptr ? std::static_pointer_cast<Clip>(clip->weak_from_this().lock()) : nullptr;
    });
}

bool Loop::defer_(const Deferred& change)
{
    if (!deferred_.push(change))
        return false;
    // The audio thread's own view changes at once (after the change is
    // queued, so that a holder's last publication cannot hide it); the
    // history follows when the holder lets the lock go.
    publishedTake_.store(change.discard ? nullptr : change.clip.get(), std::memory_order_seq_cst);
    return true;
}

template <class Change>
std::shared_ptr<Clip> Loop::changeOnAudioThread_(const Deferred& change, Change&& apply)
{
    std::unique_lock lock(takeMutex_, std::try_to_lock);
    if (lock.owns_lock() && deferred_.empty())
        return apply();
    if (defer_(change))
        return nullptr;
    // No other thread took the lock for longer than a few passes of a loop
    // (which never happens): wait for it rather than lose the take.
    if (!lock.owns_lock())
        lock.lock();
    Leaving leaving(*this);
    applyDeferred_(leaving);
    return apply();
}

void Loop::perform_(std::shared_ptr<Clip> clip, Leaving& leaving)
{
    if (!clip)
    {
        for (std::size_t i = 0; i < takeCount_; ++i)
            leaving.add(std::move(takes_[i]));
        takeCount_ = 0;
        publish_();
        return;
    }
    std::size_t found = 0;
    while (found < takeCount_ && takes_[found] != clip)
        ++found;
    if (found == 0 && takeCount_ > 0)
        return;
    if (found < takeCount_)
        std::rotate(takes_.begin(), takes_.begin() + static_cast<std::ptrdiff_t>(found),
                    takes_.begin() + static_cast<std::ptrdiff_t>(found) + 1);
    else
    {
        std::move_backward(takes_.begin(), takes_.begin() + static_cast<std::ptrdiff_t>(takeCount_),
                           takes_.begin() + static_cast<std::ptrdiff_t>(takeCount_) + 1);
        takes_[0] = std::move(clip);
        ++takeCount_;
    }
    while (takeCount_ > keptTakes)
    {
        --takeCount_;
        leaving.add(std::move(takes_[takeCount_]));
    }
    publish_();
}

void Loop::performance(std::shared_ptr<Clip> clip)
{
    // Clips that leave the history are released after the lock: releasing
    // the last holder of a clip frees its media.
    Leaving leaving(*this);
    const TakesChanged notify { *this };
    const TakeLock lock(*this, leaving);
    perform_(std::move(clip), leaving);
}

std::shared_ptr<Clip> Loop::recordTake_(std::shared_ptr<Clip> clip)
{
    if (!clip || (takeCount_ > 0 && takes_[0] == clip))
        return nullptr;
    std::size_t found = 0;
    while (found < takeCount_ && takes_[found] != clip)
        ++found;
    if (found < takeCount_)
    {
        std::rotate(takes_.begin(), takes_.begin() + static_cast<std::ptrdiff_t>(found),
                    takes_.begin() + static_cast<std::ptrdiff_t>(found) + 1);
        publish_();
        return nullptr;
    }
    std::move_backward(takes_.begin(), takes_.begin() + static_cast<std::ptrdiff_t>(takeCount_),
                       takes_.begin() + static_cast<std::ptrdiff_t>(takeCount_) + 1);
    takes_[0] = std::move(clip);
    ++takeCount_;
    std::shared_ptr<Clip> released;
    if (takeCount_ > keptTakes)
        released = std::move(takes_[--takeCount_]);
    publish_();
    return released;
}

std::shared_ptr<Clip> Loop::record_take(std::shared_ptr<Clip> clip)
{
    const TakesChanged notify { *this };
    if (Utility::isRealtimeThread())
        return changeOnAudioThread_({ false, clip }, [&] { return recordTake_(clip); });
    Leaving leaving(*this);
    const TakeLock lock(*this, leaving);
    return recordTake_(std::move(clip));
}

std::shared_ptr<Clip> Loop::discardTake_(const std::shared_ptr<Clip>& clip)
{
    if (!clip || takeCount_ == 0 || takes_[0] != clip)
        return nullptr;
    std::shared_ptr<Clip> removed = std::move(takes_[0]);
    std::move(takes_.begin() + 1, takes_.begin() + static_cast<std::ptrdiff_t>(takeCount_), takes_.begin());
    --takeCount_;
    publish_();
    return removed;
}

std::shared_ptr<Clip> Loop::discard_take(const std::shared_ptr<Clip>& clip)
{
    const TakesChanged notify { *this };
    // Until a deferred discard is applied, the loop sounds no take.
    if (Utility::isRealtimeThread())
        return changeOnAudioThread_({ true, clip }, [&] { return discardTake_(clip); });
    Leaving leaving(*this);
    const TakeLock lock(*this, leaving);
    return discardTake_(clip);
}

std::shared_ptr<Clip> Loop::current_take() const
{
    if (Utility::isRealtimeThread())
        return readPublished_(publishedTake_);
    Leaving leaving(*this);
    const TakeLock lock(*this, leaving);
    return takeCount_ > 0 ? takes_[0] : nullptr;
}

std::vector<std::shared_ptr<Clip>> Loop::takes() const
{
    // Copied under the lock into a fixed array, the list is made after it.
    std::array<std::shared_ptr<Clip>, keptTakes + 1> copy;
    std::size_t count = 0;
    {
        Leaving leaving(*this);
        const TakeLock lock(*this, leaving);
        copy = takes_;
        count = takeCount_;
    }
    return { copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(count) };
}

std::shared_ptr<Clip> Loop::panic_take() const
{
    if (Utility::isRealtimeThread())
        return readPublished_(publishedPanic_);
    Leaving leaving(*this);
    const TakeLock lock(*this, leaving);
    return panicTake_;
}

void Loop::panic_take(std::shared_ptr<Clip> clip)
{
    Leaving leaving(*this);
    const TakeLock lock(*this, leaving);
    std::swap(panicTake_, clip);
    publish_();
    leaving.add(std::move(clip));
}

void Loop::settle()
{
    // The audio thread reported its changes when it made them.
    Leaving leaving(*this);
    const TakeLock lock(*this, leaving);
}

void Loop::clearTakes_()
{
    performance(nullptr);
    panic_take(nullptr);
}

bool Loop::imported() const
{
    return regionType() == PlayLoop && hasTake_();
}

bool Loop::hasTake_() const noexcept
{
    return publishedTake_.load(std::memory_order_acquire) != nullptr;
}

double Loop::play_offset() const
{
    if (regionType() == PlayLoop)
        return playOffset.load();
    const auto offsetOf = [](const Clip* take) { return take != nullptr ? take->offset.load() : 0.0; };
    if (Utility::isRealtimeThread())
        return withPublished_(publishedTake_, offsetOf);
    return offsetOf(current_take().get());
}

void Loop::play_offset(double offset)
{
    if (regionType() != PlayLoop || !std::isfinite(offset))
        return;
    if (playLooped.load())
    {
        if (const auto record = rec_loop())
        {
            const auto span = record->time();
            const double length = std::abs(span.end - span.begin);
            // A record loop of no length has nothing to wrap into: the offset stays.
            if (length > 0.0 && std::isfinite(length))
            {
                double wrapped = std::fmod(offset, length);
                if (wrapped < 0.0)
                    wrapped += length;
                offset = wrapped < length ? wrapped : 0.0;
            }
        }
    }
    playOffset.exchange(offset);
}

void Loop::splice_left(double delta)
{
    if (delta == 0.0)
        return;
    if (regionType() == RecordLoop)
        clearTakes_();
    else if (regionType() == PlayLoop)
        play_offset(play_offset() + delta);
}

void Loop::splice_right(double newLength)
{
    const auto span = time();
    if (newLength == span.end - span.begin)
        return;
    if (regionType() == RecordLoop)
        clearTakes_();
}

bool Loop::recording() const
{
    if (regionType() != RecordLoop)
        return false;
    const Application::Document* song = Application::song_of(parent());
    if (song == nullptr || song->transport == nullptr)
        return false;
    const Audio::Transport& transport = *song->transport;
    if (transport.state.load() != Audio::TransportState::Recording)
        return false;
    const double beats = transport.positionInBeats();
    const auto span = time();
    return span.begin <= beats && beats < span.end;
}

std::shared_ptr<Loop> Loop::rec_loop()
{
    if (auto self = searchSelf_())
        return self;
    auto* sequence = dynamic_cast<RegionSequence*>(parent());
    if (sequence == nullptr || sequence->parent() == nullptr)
        return nullptr;
    RegionSequence::Locker locker(*sequence);
    return nearest_record_loop(locker, *this);
}

std::shared_ptr<Loop> Loop::rec_loop(RegionSequence::Locker& locker)
{
    if (auto self = searchSelf_())
        return self;
    auto* sequence = dynamic_cast<RegionSequence*>(parent());
    if (sequence == nullptr || sequence->parent() == nullptr)
        return nullptr;
    return nearest_record_loop(locker, *this);
}

std::shared_ptr<Loop> Loop::searchSelf_()
{
    // A loop that plays its own material answers itself; shared_from_this
    // throws std::bad_weak_ptr for a loop no shared pointer owns.
    if (regionType() == RecordLoop || (regionType() == PlayLoop && recordLoopName.empty() && hasTake_()))
        return std::static_pointer_cast<Loop>(shared_from_this());
    return nullptr;
}

std::shared_ptr<Loop> nearest_record_loop(RegionSequence::Locker& locker, const Loop& loop)
{
    const auto& regions = locker.elements();
    const auto span = loop.time();
    const auto first = std::partition_point(regions.begin(), regions.end(),
                                            [&](const auto& region) { return region->time().end <= span.begin; });
    const auto last = std::partition_point(first, regions.end(),
                                           [&](const auto& region) { return region->time().begin < span.end; });
    if (first == last)
        return nullptr;
    for (auto it = first; it != regions.begin();)
    {
        --it;
        if ((*it)->name() == loop.recordLoopName)
            return std::dynamic_pointer_cast<Loop>(*it);
    }
    return nullptr;
}

} // namespace Score
