#pragma once
// The engine's 8-byte MIDI message: up to three bytes held inline, or a
// System Exclusive message in a heap block that the value owns. Effects and
// the looper build inline channel messages only, so the audio thread never
// allocates for them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Midi {

class Message
{
public:
    /// The empty message: inline, length 0.
    Message() noexcept = default;
    /// An inline message of up to three bytes.
    static Message inline_message(std::uint8_t status, std::uint8_t data1 = 0, std::uint8_t data2 = 0) noexcept;
    /// A message from raw bytes, its length following from the status byte
    /// (System Exclusive: through the closing 0xF7, on the heap); shorter
    /// data gives a shorter message.
    static Message from_bytes(const std::uint8_t* data, std::size_t size);

    Message(const Message& other);
    Message(Message&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
    Message& operator=(const Message& other);
    Message& operator=(Message&& other) noexcept;
    ~Message();

    bool is_heap() const noexcept { return (bits_ & heapFlag) != 0; }
    std::size_t size() const noexcept;
    std::uint8_t byte(std::size_t i) const noexcept;
    std::vector<std::uint8_t> bytes() const;

    std::uint8_t status() const noexcept { return byte(0); }
    std::uint8_t data1() const noexcept { return byte(1); }
    std::uint8_t data2() const noexcept { return byte(2); }
    /// 1-16 for channel messages, -1 for heap and system messages.
    int channel() const noexcept;
    /// An inline 0x9n with a non-zero velocity.
    bool is_note_on() const noexcept;
    /// An inline 0x8n, or 0x9n with velocity 0.
    bool is_note_off() const noexcept;
    /// A complete channel or system message whose data bytes are all below 0x80.
    bool is_well_formed() const noexcept;
    /// The note name of the first data byte: note 60 is C5.
    std::string pitchName() const;

    /// Shorter messages first, then byte by byte.
    friend bool operator<(const Message& a, const Message& b) noexcept;
    friend bool operator==(const Message& a, const Message& b) noexcept;

    /// The bytes a message of this status byte holds (0 for System Exclusive, which runs to 0xF7).
    static std::size_t length_for_status(std::uint8_t status) noexcept;

    static const Message emptyMsg;

private:
    static constexpr std::uint64_t heapFlag = std::uint64_t(1) << 63;
    const std::uint8_t* heapBlock_() const noexcept;

    std::uint64_t bits_ = 0;
};

} // namespace Midi
