#pragma once
// Points, sizes and rectangles of the toolkit: window points with the origin
// at the top left and y growing downwards. Plain value types.

namespace kiv {

template <class T>
struct tpoint
{
    T x {};
    T y {};
    friend bool operator==(const tpoint&, const tpoint&) = default;
};

template <class T>
struct tsize
{
    T w {};
    T h {};
    friend bool operator==(const tsize&, const tsize&) = default;
};

/// Origin and extent; the extent may be negative.
template <class T>
struct trect
{
    T x {};
    T y {};
    T w {};
    T h {};
    friend bool operator==(const trect&, const trect&) = default;
};

} // namespace kiv
