#pragma once
// The engine's MIDI message value: eight bytes, holding a message of up to
// three bytes inline, or a pointer to a heap block for a longer one (a
// system-exclusive message). Made from the raw bytes of a MIDI buffer event,
// whose length follows from the status byte.
#include <cstddef>
#include <cstdint>

namespace Midi {

class Message
{
public:
    /// The empty message: no bytes.
    Message() noexcept = default;
    /// The message that starts at `data`, `available` bytes being readable:
    /// its length follows from the status byte (lengthOf). A block without a
    /// status byte first gives the empty message. A message longer than three
    /// bytes allocates.
    Message(const std::uint8_t* data, int available);
    Message(const Message& other);
    Message(Message&& other) noexcept;
    Message& operator=(const Message& other);
    Message& operator=(Message&& other) noexcept;
    ~Message();

    /// How many bytes a message starting at `data` has: 2 for program change
    /// and channel pressure, 3 for the other channel messages, 2, 3 or 2 for
    /// F1, F2 and F3, 1 for F4 and above, and for F0 every byte up to and
    /// including the first F7 (all available bytes when there is none). Never
    /// more than `available`; 0 when the first byte is no status byte.
    static int lengthOf(const std::uint8_t* data, int available) noexcept;

    int size() const noexcept;
    const std::uint8_t* data() const noexcept;
    bool empty() const noexcept { return size() == 0; }
    /// True when the bytes live in a heap block.
    bool onHeap() const noexcept { return bytes_[inlineSizeByte] == 0 && heap_() != nullptr; }

    friend bool operator==(const Message& a, const Message& b) noexcept;

private:
    static constexpr int inlineCapacity = 3;
    // An inline message keeps its length in the last byte. A heap pointer of
    // this platform's user space never has a non-zero top byte, so a zero
    // there marks the heap form (or the empty message, with a null pointer).
    static constexpr int inlineSizeByte = 7;

    void assign_(const std::uint8_t* data, int length);
    void release_() noexcept;
    /// The heap block (a 4-byte length, then the bytes), read from the eight bytes.
    std::uint8_t* heap_() const noexcept;

    std::uint8_t bytes_[8] = {};
};

static_assert(sizeof(Message) == 8);
static_assert(sizeof(void*) == 8, "the heap form relies on 64-bit user-space pointers");

} // namespace Midi
