#pragma once
// The per-frame bump allocator of render passes and ops. The stage resets it
// before each frame; requests that do not fit come from the general heap and
// are counted, so that the next frame's arena can be grown to cover them.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kiv {

class dyn_arena
{
public:
    static constexpr std::uint64_t initial_capacity = 16u * 1024u * 1024u;
    static constexpr std::size_t alignment = 16;

    explicit dyn_arena(std::uint64_t capacity = initial_capacity);
    dyn_arena(const dyn_arena&) = delete;
    dyn_arena& operator=(const dyn_arena&) = delete;

    /// A block of `bytes`, 16-byte aligned: from the buffer when it fits, else from the heap.
    void* allocate(std::size_t bytes);
    /// Frees only blocks that lie outside the buffer.
    void deallocate(void* p) noexcept;
    bool owns(const void* p) const noexcept;

    /// Bytes the frame consumed so far, heap spill included.
    std::uint64_t used() const noexcept;
    /// Before a frame: grows the buffer to 1.1 times the last frame's use when that
    /// exceeds the capacity, then starts again at the buffer's beginning.
    void reset_for_frame();

    std::uint64_t capacity() const noexcept { return capacity_; }
    std::uint64_t overflow() const noexcept { return overflow_; }

private:
    std::uint64_t capacity_;
    std::unique_ptr<std::byte[]> buffer_;
    std::byte* cursor_;
    std::uint64_t overflow_ = 0;
};

/// Standard allocator over one arena; a null arena allocates from the heap.
template <class T>
class dyn_arena_alloc
{
public:
    using value_type = T;

    dyn_arena_alloc() noexcept = default;
    dyn_arena_alloc(dyn_arena& arena) noexcept : arena_(&arena) {}
    template <class U>
    dyn_arena_alloc(const dyn_arena_alloc<U>& other) noexcept : arena_(other.arena())
    {
    }

    T* allocate(std::size_t n)
    {
        if (arena_ == nullptr)
            return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(arena_->allocate(n * sizeof(T)));
    }

    void deallocate(T* p, std::size_t) noexcept
    {
        if (arena_ == nullptr)
            ::operator delete(p);
        else
            arena_->deallocate(p);
    }

    dyn_arena* arena() const noexcept { return arena_; }

    template <class U>
    friend bool operator==(const dyn_arena_alloc& a, const dyn_arena_alloc<U>& b) noexcept
    {
        return a.arena() == b.arena();
    }

private:
    dyn_arena* arena_ = nullptr;
};

} // namespace kiv
