#pragma once
// A track's region list: the regions of one lane, shared so that a region can
// outlive its removal while the user interface or the audio thread still
// holds it, and guarded by the list's mutex. All access goes through a Locker.
// The list does not sort: the lane editing code keeps it in time order, and
// the searches of the engine rely on that.
#include "model/object.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Score {

namespace detail {
/// The region list's rule for unique names: the name when free, else its base
/// (the name without a trailing " <digits>"), then base 1, base 2, ...
std::string unique_sequence_name(Application::Object* child, const std::string& name,
                                 const std::vector<const Application::Object*>& members);
/// The same rule against the names of the members before it.
std::string unique_sequence_name(const std::string& name, const std::vector<std::string>& earlier);
} // namespace detail

template <class T, class Mutex>
class ObjectSequence final : public Application::Object
{
public:
    /// The guard through which code reads or changes the list while holding its mutex.
    class Locker
    {
    public:
        explicit Locker(ObjectSequence& sequence) : lock_(sequence.mutex_), sequence_(sequence) {}

        auto begin() { return sequence_.elements_.begin(); }
        auto end() { return sequence_.elements_.end(); }
        std::size_t size() const noexcept { return sequence_.elements_.size(); }
        bool empty() const noexcept { return sequence_.elements_.empty(); }
        const std::shared_ptr<T>& operator[](std::size_t i) const { return sequence_.elements_[i]; }
        const std::vector<std::shared_ptr<T>>& elements() const noexcept { return sequence_.elements_; }

        /// Appends at the end (no sorted insertion), adopts the element and
        /// passes its name through the list's unique-name rule.
        void push_back(std::shared_ptr<T> element)
        {
            sequence_.elements_.push_back(std::move(element));
            T& added = *sequence_.elements_.back();
            added.setParent_(&sequence_);
            added.setName(std::string(added.name()));
            sequence_.changed();
        }
        /// Empties the list, releasing the last element first.
        void clear()
        {
            sequence_.clear_();
            sequence_.changed();
        }

        ObjectSequence& sequence() noexcept { return sequence_; }

    private:
        std::unique_lock<Mutex> lock_;
        ObjectSequence& sequence_;
    };

    /// The members, copied under the lock into room made before it (the
    /// audio thread waits for this lock: nothing is allocated while it is held).
    std::vector<std::shared_ptr<T>> snapshot() const
    {
        std::vector<std::shared_ptr<T>> copy;
        for (;;)
        {
            std::size_t wanted = 0;
            {
                std::lock_guard lock(mutex_);
                if (elements_.size() <= copy.capacity())
                {
                    copy.assign(elements_.begin(), elements_.end());
                    return copy;
                }
                wanted = elements_.size();
            }
            copy.reserve(wanted);
        }
    }

    /// Main thread: the members become `replacement`, in its order, named as
    /// push_back would name them one after the other into an empty list. The
    /// lock is held only to swap the lists; the members that left are handed
    /// back, to be let go of after it.
    std::vector<std::shared_ptr<T>> replace(std::vector<std::shared_ptr<T>> replacement)
    {
        std::vector<std::string> names;
        names.reserve(replacement.size());
        for (const auto& element : replacement)
        {
            names.push_back(detail::unique_sequence_name(element->name(), names));
            element->setParent_(this);
        }
        {
            std::lock_guard lock(mutex_);
            elements_.swap(replacement);
        }
        changed();
        // Renamed after the swap, where the rule meets the new list; rarely any.
        for (std::size_t i = 0; i < elements_.size(); ++i)
            if (elements_[i]->name() != names[i])
                elements_[i]->setName(names[i]);
        return replacement;
    }

    ObjectSequence(Application::uuid id, std::string name, Object* parent) : Object(id, std::move(name), parent) {}
    explicit ObjectSequence(const juce::XmlElement* element) : Object(element) {}
    ~ObjectSequence() override { clear_(); }

    int type() const override { return Application::ObjectType::sequence; }

    /// Counts the changes of what readers derive from the list: its members
    /// and their order, and whatever an element reports through changed()
    /// (a region's span and takes). Bumped after the change, so a reader that
    /// saw a count and then read the list holds at least that state. Any
    /// thread; the audio thread reads it without taking the list's lock.
    std::uint64_t version() const noexcept { return version_.load(std::memory_order_acquire); }
    void changed() noexcept { version_.fetch_add(1, std::memory_order_release); }

    std::unique_ptr<juce::XmlElement> write() const override
    {
        auto element = Object::write();
        // The audio thread takes the list's mutex every block: it is held
        // only to copy the list, and the elements are written after.
        for (const auto& item : snapshot())
            if (auto child = item->write())
                element->addChildElement(child.release());
        return element;
    }

    ConstChildren children() const override
    {
        ConstChildren result;
        for (const auto& item : snapshot())
            result.emplace_back(*item);
        return result;
    }
    Children children() override
    {
        Children result;
        for (const auto& item : snapshot())
            result.emplace_back(*item);
        return result;
    }
    Children weakChildren() override { return children(); }

    /// Takes no lock: reached through a Locker's push_back, which holds it.
    std::string uniqueName(Object* child, std::string name) override
    {
        std::vector<const Object*> members;
        members.reserve(elements_.size());
        for (const auto& item : elements_)
            members.push_back(item.get());
        return detail::unique_sequence_name(child, name, members);
    }

protected:
    void childRenamed_(Object&) override { changed(); }

private:
    void clear_()
    {
        while (!elements_.empty())
            elements_.pop_back();
    }

    std::vector<std::shared_ptr<T>> elements_;
    mutable Mutex mutex_;
    std::atomic<std::uint64_t> version_ { 0 };
};

} // namespace Score
