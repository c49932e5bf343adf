#pragma once
// A MIDI event as tracks, terminals and MIDI track processors exchange it:
// the address of its producer, a sequence number that rises in the order the
// events were produced across the whole engine, and the message.
#include "model/midi_message.h"

#include <boost/uuid/uuid.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

namespace Midi {

/// Produced by a track's processor: the track's id.
struct channel_input_t
{
    boost::uuids::uuid track {};
    friend bool operator==(const channel_input_t&, const channel_input_t&) = default;
};

/// Received at a hardware MIDI input: the input's display name, packed into
/// 31 bytes (the first half of the name, zero bytes, the last half) so that
/// the audio thread copies and compares it without allocating.
struct hardware_input_t
{
    static constexpr std::size_t capacity = 31;

    std::array<char, capacity> name {};
    bool present = false;

    /// The packed form of a name: n = min(length, 31); the first n/2
    /// characters, 31 - n zero bytes, then the last n - n/2 characters.
    static hardware_input_t pack(const std::string& text) noexcept
    {
        hardware_input_t packed;
        const std::size_t n = text.size() < capacity ? text.size() : capacity;
        const std::size_t head = n / 2;
        const std::size_t tail = n - head;
        std::memcpy(packed.name.data(), text.data(), head);
        std::memcpy(packed.name.data() + capacity - tail, text.data() + text.size() - tail, tail);
        packed.present = true;
        return packed;
    }

    friend bool operator==(const hardware_input_t&, const hardware_input_t&) = default;
};

/// Who produced an event; two addresses are equal when of one kind with equal bytes.
using input_address_t = std::variant<channel_input_t, hardware_input_t>;

struct event_with_address_t
{
    input_address_t address;
    /// From the engine-wide event counter, incremented before each use.
    std::int64_t sequence = 0;
    Message message;
};

} // namespace Midi
