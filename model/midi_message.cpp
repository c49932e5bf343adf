#include "model/midi_message.h"

#include <cstring>

namespace Midi {

namespace {

constexpr std::uint8_t sysexStart = 0xF0;
constexpr std::uint8_t sysexEnd = 0xF7;

std::uint32_t heapLength(const std::uint8_t* block) noexcept
{
    std::uint32_t length = 0;
    std::memcpy(&length, block, sizeof length);
    return length;
}

} // namespace

int Message::lengthOf(const std::uint8_t* data, int available) noexcept
{
    if (data == nullptr || available <= 0 || data[0] < 0x80)
        return 0;
    const std::uint8_t status = data[0];
    int length = 3;
    if (status >= 0xC0 && status <= 0xDF)
        length = 2;
    else if (status == sysexStart)
    {
        length = available;
        for (int i = 1; i < available; ++i)
            if (data[i] == sysexEnd)
            {
                length = i + 1;
                break;
            }
    }
    else if (status == 0xF1 || status == 0xF3)
        length = 2;
    else if (status == 0xF2)
        length = 3;
    else if (status >= 0xF4)
        length = 1;
    return length < available ? length : available;
}

Message::Message(const std::uint8_t* data, int available)
{
    assign_(data, lengthOf(data, available));
}

Message::Message(const Message& other)
{
    assign_(other.data(), other.size());
}

Message::Message(Message&& other) noexcept
{
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    std::memset(other.bytes_, 0, sizeof other.bytes_);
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
        release_();
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        std::memset(other.bytes_, 0, sizeof other.bytes_);
    }
    return *this;
}

Message::~Message()
{
    release_();
}

void Message::assign_(const std::uint8_t* data, int length)
{
    std::memset(bytes_, 0, sizeof bytes_);
    if (length <= 0)
        return;
    if (length <= inlineCapacity)
    {
        std::memcpy(bytes_, data, static_cast<std::size_t>(length));
        bytes_[inlineSizeByte] = static_cast<std::uint8_t>(length);
        return;
    }
    auto* block = new std::uint8_t[sizeof(std::uint32_t) + static_cast<std::size_t>(length)];
    const auto stored = static_cast<std::uint32_t>(length);
    std::memcpy(block, &stored, sizeof stored);
    std::memcpy(block + sizeof stored, data, static_cast<std::size_t>(length));
    std::memcpy(bytes_, &block, sizeof block);
}

std::uint8_t* Message::heap_() const noexcept
{
    std::uint8_t* block = nullptr;
    std::memcpy(&block, bytes_, sizeof block);
    return block;
}

void Message::release_() noexcept
{
    if (onHeap())
        delete[] heap_();
    std::memset(bytes_, 0, sizeof bytes_);
}

int Message::size() const noexcept
{
    if (bytes_[inlineSizeByte] != 0)
        return bytes_[inlineSizeByte];
    const std::uint8_t* block = heap_();
    return block != nullptr ? static_cast<int>(heapLength(block)) : 0;
}

const std::uint8_t* Message::data() const noexcept
{
    if (bytes_[inlineSizeByte] != 0)
        return bytes_;
    std::uint8_t* block = heap_();
    return block != nullptr ? block + sizeof(std::uint32_t) : nullptr;
}

bool operator==(const Message& a, const Message& b) noexcept
{
    const int size = a.size();
    return size == b.size() && (size == 0 || std::memcmp(a.data(), b.data(), static_cast<std::size_t>(size)) == 0);
}

} // namespace Midi
