#include "model/midi_message.h"

#include <algorithm>
#include <cstring>

namespace Midi {

const Message Message::emptyMsg;

namespace {

constexpr std::uint8_t sysexStart = 0xF0;
constexpr std::uint8_t sysexEnd = 0xF7;

std::uint8_t* newBlock(const std::uint8_t* data, std::uint32_t n)
{
    auto* block = new std::uint8_t[sizeof(std::uint32_t) + n];
    std::memcpy(block, &n, sizeof n);
    std::memcpy(block + sizeof n, data, n);
    return block;
}

} // namespace

std::size_t Message::length_for_status(std::uint8_t status) noexcept
{
    if (status >= 0x80 && status <= 0xBF)
        return 3;
    if (status >= 0xC0 && status <= 0xDF)
        return 2;
    if (status >= 0xE0 && status <= 0xEF)
        return 3;
    if (status == sysexStart)
        return 0;
    if (status == 0xF1 || status == 0xF3)
        return 2;
    if (status == 0xF2)
        return 3;
    return 1; // 0xF4-0xFF, and a data byte where a status belongs
}

Message Message::inline_message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept
{
    Message message;
    const auto length = std::max<std::size_t>(1, length_for_status(status));
    message.bits_ = std::uint64_t(status) | std::uint64_t(length > 1 ? data1 : 0) << 8
                    | std::uint64_t(length > 2 ? data2 : 0) << 16 | std::uint64_t(length) << 24;
    return message;
}

Message Message::from_bytes(const std::uint8_t* data, std::size_t size)
{
    Message message;
    if (size == 0)
        return message;
    if (data[0] == sysexStart)
    {
        const auto* end = std::find(data, data + size, sysexEnd);
        const auto n = static_cast<std::uint32_t>(end == data + size ? size : static_cast<std::size_t>(end - data) + 1);
        message.bits_ = reinterpret_cast<std::uintptr_t>(newBlock(data, n)) | heapFlag;
        return message;
    }
    const std::size_t length = std::min(length_for_status(data[0]), size);
    for (std::size_t i = 0; i < length; ++i)
        message.bits_ |= std::uint64_t(data[i]) << (8 * i);
    message.bits_ |= std::uint64_t(length) << 24;
    return message;
}

Message::Message(const Message& other) : bits_(other.bits_)
{
    if (other.is_heap() && other.heapBlock_() != nullptr)
    {
        std::uint32_t n = 0;
        std::memcpy(&n, other.heapBlock_(), sizeof n);
        bits_ = reinterpret_cast<std::uintptr_t>(newBlock(other.heapBlock_() + sizeof n, n)) | heapFlag;
    }
}

Message& Message::operator=(const Message& other)
{
    if (this != &other)
    {
        Message copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Message& Message::operator=(Message&& other) noexcept
{
    if (this != &other)
    {
        if (is_heap())
            delete[] heapBlock_();
        bits_ = other.bits_;
        other.bits_ = 0;
    }
    return *this;
}

Message::~Message()
{
    if (is_heap())
        delete[] heapBlock_();
}

const std::uint8_t* Message::heapBlock_() const noexcept
{
    return reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(bits_ & ~heapFlag));
}

std::size_t Message::size() const noexcept
{
    if (!is_heap())
        return static_cast<std::size_t>((bits_ >> 24) & 0xFF);
    if (heapBlock_() == nullptr)
        return 0;
    std::uint32_t n = 0;
    std::memcpy(&n, heapBlock_(), sizeof n);
    return n;
}

std::uint8_t Message::byte(std::size_t i) const noexcept
{
    if (i >= size())
        return 0;
    if (is_heap())
        return heapBlock_()[sizeof(std::uint32_t) + i];
    return static_cast<std::uint8_t>(bits_ >> (8 * i));
}

std::vector<std::uint8_t> Message::bytes() const
{
    std::vector<std::uint8_t> result(size());
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = byte(i);
    return result;
}

int Message::channel() const noexcept
{
    if (is_heap() || size() == 0 || status() < 0x80 || status() >= 0xF0)
        return -1;
    return (status() & 0x0F) + 1;
}

bool Message::is_note_on() const noexcept
{
    return !is_heap() && size() == 3 && (status() & 0xF0) == 0x90 && data2() != 0;
}

bool Message::is_note_off() const noexcept
{
    return !is_heap() && size() == 3 && ((status() & 0xF0) == 0x80 || ((status() & 0xF0) == 0x90 && data2() == 0));
}

bool Message::is_well_formed() const noexcept
{
    const std::size_t n = size();
    if (n == 0 || status() < 0x80)
        return false;
    if (is_heap())
    {
        for (std::size_t i = 1; i + 1 < n; ++i)
            if (byte(i) >= 0x80)
                return false;
        return byte(n - 1) == sysexEnd;
    }
    if (n != length_for_status(status()))
        return false;
    for (std::size_t i = 1; i < n; ++i)
        if (byte(i) >= 0x80)
            return false;
    return true;
}

std::string Message::pitchName() const
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const int n = data1();
    return std::string(names[n % 12]) + std::to_string(n / 12);
}

bool operator<(const Message& a, const Message& b) noexcept
{
    const std::size_t na = a.size();
    const std::size_t nb = b.size();
    if (na != nb)
        return na < nb;
    for (std::size_t i = 0; i < na; ++i)
        if (a.byte(i) != b.byte(i))
            return a.byte(i) < b.byte(i);
    return false;
}

bool operator==(const Message& a, const Message& b) noexcept
{
    return !(a < b) && !(b < a);
}

} // namespace Midi
