#pragma once
// Persistent arrays: one that owns its elements and one that only refers to
// objects owned elsewhere (a terminal's attached cables, for example).
#include "model/object.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace Application {

/// An ordered array of owned persistent objects, written as "array" with the
/// elements as child elements. Duplicate names are numbered from 2.
template <class T>
class OwnedArray : public Object
{
public:
    OwnedArray(uuid id, std::string name, Object* parent) : Object(id, std::move(name), parent) {}
    explicit OwnedArray(const juce::XmlElement* element) : Object(element) {}

    int type() const override { return ObjectType::array; }

    std::unique_ptr<juce::XmlElement> write() const override
    {
        auto element = Object::write();
        for (const auto& item : items_)
            element->addChildElement(item->write().release());
        return element;
    }

    ConstChildren children() const override
    {
        ConstChildren result;
        result.reserve(items_.size());
        for (const auto& item : items_)
            result.emplace_back(*item);
        return result;
    }
    Children children() override
    {
        Children result;
        result.reserve(items_.size());
        for (auto& item : items_)
            result.emplace_back(*item);
        return result;
    }
    Children weakChildren() override { return children(); }

    std::string uniqueName(Object* child, std::string name) override
    {
        if (!takenByOther(child, name))
            return name;
        for (int number = 2;; ++number)
        {
            auto candidate = name + " " + std::to_string(number);
            if (!takenByOther(child, candidate))
                return candidate;
        }
    }

    T& emplace_back(std::unique_ptr<T> item)
    {
        items_.push_back(std::move(item));
        return *items_.back();
    }
    /// Inserts at `index` (at most size()).
    T& insert(std::size_t index, std::unique_ptr<T> item)
    {
        auto placed = items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
        return **placed;
    }
    /// Takes an element out of the array and hands it to the caller; null when absent.
    std::unique_ptr<T> take(const T& item)
    {
        const auto found = std::find_if(items_.begin(), items_.end(),
                                        [&](const auto& held) { return held.get() == &item; });
        if (found == items_.end())
            return nullptr;
        auto taken = std::move(*found);
        items_.erase(found);
        return taken;
    }
    void clear() { items_.clear(); }
    std::size_t capacity() const noexcept { return items_.capacity(); }
    /// Moves the elements into `room`, which has space for them, and keeps
    /// its storage; `room` gets the old storage back, empty. Pointers move,
    /// nothing is allocated: a list others read under a lock grows this way
    /// with its storage made before the lock.
    void move_into(std::vector<std::unique_ptr<T>>& room) noexcept
    {
        for (auto& item : items_)
            room.push_back(std::move(item));
        items_.swap(room);
        room.clear();
    }
    /// Reorders the elements by `less` on the elements, keeping equal ones in their order.
    template <class Less>
    void stable_sort(Less less)
    {
        std::stable_sort(items_.begin(), items_.end(), [&](const auto& a, const auto& b) { return less(*a, *b); });
    }

    std::size_t size() const noexcept { return items_.size(); }
    bool empty() const noexcept { return items_.empty(); }
    const std::vector<std::unique_ptr<T>>& items() const noexcept { return items_; }
    T& operator[](std::size_t i) { return *items_[i]; }
    const T& operator[](std::size_t i) const { return *items_[i]; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    bool takenByOther(const Object* child, const std::string& name) const
    {
        return std::any_of(items_.begin(), items_.end(), [&](const auto& item) {
            return item.get() != child && item->name() == name;
        });
    }

    std::vector<std::unique_ptr<T>> items_;
};

/// An ordered list of persistent objects owned elsewhere, written as a bare
/// "weakArray" element; its objects are weak children only.
template <class T>
class WeakRefArray : public Object
{
public:
    WeakRefArray(uuid id, std::string name, Object* parent) : Object(id, std::move(name), parent) {}
    explicit WeakRefArray(const juce::XmlElement* element) : Object(element) {}

    int type() const override { return ObjectType::weakArray; }
    std::unique_ptr<juce::XmlElement> write() const override { return Object::write(); }
    ConstChildren children() const override { return {}; }
    Children children() override { return {}; }
    Children weakChildren() override
    {
        Children result;
        result.reserve(items_.size());
        for (T* item : items_)
            result.emplace_back(*item);
        return result;
    }

    void push_back(T* item) { items_.push_back(item); }
    void remove(const T* item) { items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end()); }
    void clear() { items_.clear(); }
    std::size_t capacity() const noexcept { return items_.capacity(); }
    std::size_t size() const noexcept { return items_.size(); }
    bool empty() const noexcept { return items_.empty(); }
    T* operator[](std::size_t i) const { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T*> items_;
};

} // namespace Application
