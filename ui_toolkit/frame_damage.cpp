#include "ui_toolkit/frame_damage.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kiv::gpu::opengl {
namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) noexcept
{
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

std::uint64_t hash_of(std::uint32_t kind, const std::uint8_t* bytes, std::uint32_t size, const pixel_box& clip) noexcept
{
    std::uint64_t h = mix(kind, size);
    h = mix(h, (std::uint64_t(std::uint32_t(clip.left)) << 32) | std::uint32_t(clip.bottom));
    h = mix(h, (std::uint64_t(std::uint32_t(clip.right)) << 32) | std::uint32_t(clip.top));
    std::uint32_t i = 0;
    for (; i + 8 <= size; i += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = mix(h, word);
    }
    for (; i < size; ++i)
        h = mix(h, bytes[i]);
    return h;
}

// Boxes of one changed region nearly always touch or lie close together; a
// union that adds no more than this many pixels is drawn as one box.
constexpr std::int64_t cheap_union_px = 4096;
// Past this many changed ops, box by box merging costs more than it saves.
constexpr std::size_t most_raw_boxes = 64;

std::int64_t waste(const pixel_box& a, const pixel_box& b) noexcept
{
    return unite(a, b).area() - a.area() - b.area();
}

} // namespace

pixel_box unite(const pixel_box& a, const pixel_box& b) noexcept
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return {std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
            std::max(a.top, b.top)};
}

pixel_box intersection(const pixel_box& a, const pixel_box& b) noexcept
{
    pixel_box r {std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right),
                 std::min(a.top, b.top)};
    return r.empty() ? pixel_box {} : r;
}

void frame_ops::clear() noexcept
{
    ops_.clear();
    bytes_.clear();
}

void frame_ops::add(std::uint32_t kind, const void* record, std::uint32_t size, const pixel_box& clip,
                    const pixel_box& box)
{
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    ops_.push_back({hash_of(kind, bytes, size, clip), kind, size, bytes_.size(), clip, box});
    bytes_.insert(bytes_.end(), bytes, bytes + size);
}

bool frame_ops::same(std::size_t i, const frame_ops& other, std::size_t j) const noexcept
{
    const op& a = ops_[i];
    const op& b = other.ops_[j];
    return a.hash == b.hash && a.kind == b.kind && a.size == b.size && a.clip == b.clip
           && std::memcmp(bytes_.data() + a.at, other.bytes_.data() + b.at, a.size) == 0;
}

void merge_boxes(std::vector<pixel_box>& boxes, std::size_t most)
{
    std::erase_if(boxes, [](const pixel_box& b) { return b.empty(); });
    if (boxes.size() > most_raw_boxes)
    {
        pixel_box all;
        for (const auto& b : boxes)
            all = unite(all, b);
        boxes.assign(1, all);
        return;
    }
    // Join every pair that overlaps or whose union is cheap, until none is left.
    for (bool joined = true; joined;)
    {
        joined = false;
        for (std::size_t i = 0; i < boxes.size() && !joined; ++i)
            for (std::size_t j = i + 1; j < boxes.size() && !joined; ++j)
                if (boxes[i].intersects(boxes[j]) || waste(boxes[i], boxes[j]) <= cheap_union_px)
                {
                    boxes[i] = unite(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + std::ptrdiff_t(j));
                    joined = true;
                }
    }
    // Then, while there are too many, the pair that wastes least.
    while (boxes.size() > std::max<std::size_t>(most, 1))
    {
        std::size_t bi = 0, bj = 1;
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                if (const auto w = waste(boxes[i], boxes[j]); w < best)
                {
                    best = w;
                    bi = i;
                    bj = j;
                }
        boxes[bi] = unite(boxes[bi], boxes[bj]);
        boxes.erase(boxes.begin() + std::ptrdiff_t(bj));
    }
}

bool damage_finder::find(const frame_ops& before, const frame_ops& now, const pixel_box& view)
{
    boxes_.clear();
    const std::size_t n_all = before.ops().size(), m_all = now.ops().size();
    // Equal ends need no search.
    std::size_t head = 0;
    while (head < n_all && head < m_all && before.same(head, now, head))
        ++head;
    std::size_t tail = 0;
    while (tail < n_all - head && tail < m_all - head && before.same(n_all - 1 - tail, now, m_all - 1 - tail))
        ++tail;
    const auto n = std::ptrdiff_t(n_all - head - tail), m = std::ptrdiff_t(m_all - head - tail);
    const auto a = [&](std::ptrdiff_t x) { return std::size_t(x) + head; };

    // The shortest edit script of the middles (Myers' O(ND) search), keeping
    // each round's furthest reaching paths to walk back along.
    const auto most = std::ptrdiff_t(limits_.most_edits);
    const std::ptrdiff_t width = 2 * most + 3, centre = most + 1;
    auto& v = paths_;
    auto& trace = trace_;
    v.assign(std::size_t(width), 0);
    trace.clear();
    std::ptrdiff_t edits = -1;
    for (std::ptrdiff_t d = 0; d <= std::min(most, n + m); ++d)
    {
        trace.insert(trace.end(), v.begin(), v.end());
        for (std::ptrdiff_t k = -d; k <= d; k += 2)
        {
            std::ptrdiff_t x = (k == -d || (k != d && v[std::size_t(centre + k - 1)] < v[std::size_t(centre + k + 1)]))
                                   ? v[std::size_t(centre + k + 1)]
                                   : v[std::size_t(centre + k - 1)] + 1;
            std::ptrdiff_t y = x - k;
            while (x < n && y < m && before.same(a(x), now, a(y)))
                ++x, ++y;
            v[std::size_t(centre + k)] = x;
            if (x >= n && y >= m)
            {
                edits = d;
                break;
            }
        }
        if (edits >= 0)
            break;
    }
    if (edits < 0)
        return false;

    auto& changed = boxes_;
    std::ptrdiff_t x = n, y = m;
    for (std::ptrdiff_t d = edits; d > 0; --d)
    {
        const auto* round = trace.data() + d * width;
        const std::ptrdiff_t k = x - y;
        const std::ptrdiff_t previous_k =
            (k == -d || (k != d && round[centre + k - 1] < round[centre + k + 1])) ? k + 1 : k - 1;
        const std::ptrdiff_t px = round[centre + previous_k], py = px - previous_k;
        while (x > px && y > py)
            --x, --y;
        if (x == px)
            changed.push_back(now.ops()[a(py)].box); // drawn now, not before
        else
            changed.push_back(before.ops()[a(px)].box); // drawn before, gone now
        x = px;
        y = py;
    }
    for (auto& b : changed)
        b = intersection(b, view);
    merge_boxes(changed, limits_.most_boxes);
    std::int64_t area = 0;
    for (const auto& b : changed)
        area += b.area();
    if (double(area) > limits_.most_share * double(view.area()))
    {
        boxes_.clear();
        return false;
    }
    return true;
}

} // namespace kiv::gpu::opengl
