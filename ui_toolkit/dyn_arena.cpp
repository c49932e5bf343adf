#include "ui_toolkit/dyn_arena.h"

#include <cstring>
#include <new>

namespace kiv {
namespace {

std::uint64_t round_up(std::uint64_t n) noexcept
{
    return (n + dyn_arena::alignment - 1) / dyn_arena::alignment * dyn_arena::alignment;
}

std::unique_ptr<std::byte[]> zeroed(std::uint64_t bytes)
{
    // Aligned for any op record: the first block starts at the buffer's start.
    return std::unique_ptr<std::byte[]>(new std::byte[bytes]());
}

} // namespace

dyn_arena::dyn_arena(std::uint64_t capacity)
    : capacity_(round_up(capacity)), buffer_(zeroed(capacity_)), cursor_(buffer_.get())
{
}

void* dyn_arena::allocate(std::size_t bytes)
{
    const std::uint64_t rounded = round_up(bytes);
    const auto left = std::uint64_t(buffer_.get() + capacity_ - cursor_);
    if (left < rounded)
    {
        overflow_ += bytes;
        return ::operator new(bytes);
    }
    void* block = cursor_;
    cursor_ += rounded;
    return block;
}

bool dyn_arena::owns(const void* p) const noexcept
{
    const auto* b = static_cast<const std::byte*>(p);
    return b >= buffer_.get() && b < buffer_.get() + capacity_;
}

void dyn_arena::deallocate(void* p) noexcept
{
    if (p != nullptr && !owns(p))
        ::operator delete(p);
}

std::uint64_t dyn_arena::used() const noexcept
{
    return std::uint64_t(cursor_ - buffer_.get()) + overflow_;
}

void dyn_arena::reset_for_frame()
{
    const auto needed = std::uint64_t(double(used()) * 1.1);
    if (capacity_ < needed)
    {
        capacity_ = round_up(needed);
        buffer_ = zeroed(capacity_);
    }
    cursor_ = buffer_.get();
    overflow_ = 0;
}

} // namespace kiv
