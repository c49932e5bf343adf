#pragma once
// What changed on screen from one frame to the next. A frame is its drawing
// ops in drawing order, each with the pixels it can touch; where the ops of
// two frames agree, in order, on every op covering a pixel, that pixel is the
// same in both, so only the boxes of the ops that one frame has and the other
// lacks (by a shortest edit script of the two op sequences) must be drawn
// again. The software rasteriser then fills a few small boxes, not the window.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kiv::gpu::opengl {

/// A box of framebuffer pixels, origin bottom left, right and top exclusive.
struct pixel_box
{
    int left = 0, bottom = 0, right = 0, top = 0;

    bool empty() const noexcept { return right <= left || top <= bottom; }
    std::int64_t area() const noexcept { return empty() ? 0 : std::int64_t(right - left) * (top - bottom); }
    bool intersects(const pixel_box& o) const noexcept
    {
        return !empty() && !o.empty() && left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
    friend bool operator==(const pixel_box&, const pixel_box&) = default;
};

pixel_box unite(const pixel_box& a, const pixel_box& b) noexcept;
pixel_box intersection(const pixel_box& a, const pixel_box& b) noexcept;

/// The ops of one frame that draw anything, in drawing order: each op's kind,
/// its record bytes, the clip it is drawn under, and the pixels it may touch.
class frame_ops
{
public:
    struct op
    {
        std::uint64_t hash;
        std::uint32_t kind;
        std::uint32_t size;
        std::uint64_t at;
        pixel_box clip;
        pixel_box box;
    };

    void clear() noexcept;
    /// Adds an op drawn under `clip` that touches at most `box` (already within the clip).
    void add(std::uint32_t kind, const void* record, std::uint32_t size, const pixel_box& clip, const pixel_box& box);

    std::span<const op> ops() const noexcept { return ops_; }
    /// Whether op i of this frame and op j of `other` draw the same.
    bool same(std::size_t i, const frame_ops& other, std::size_t j) const noexcept;

private:
    std::vector<op> ops_;
    std::vector<std::uint8_t> bytes_;
};

/// How much change is still worth tracking box by box.
struct damage_limits
{
    /// Edits of the op sequence beyond which the whole frame is drawn.
    std::size_t most_edits = 256;
    /// Boxes drawn separately at most; more are merged.
    std::size_t most_boxes = 4;
    /// Above this share of the view's pixels the whole frame is drawn.
    double most_share = 0.5;
};

/// Finds the boxes to draw again to turn a target that holds one frame into
/// the next; keeps its working memory from frame to frame.
class damage_finder
{
public:
    explicit damage_finder(const damage_limits& limits = {}) : limits_(limits) {}

    /// False when the whole `view` is to be drawn; otherwise boxes() are the
    /// boxes to draw, within the view (none when nothing changed).
    bool find(const frame_ops& before, const frame_ops& now, const pixel_box& view);
    const std::vector<pixel_box>& boxes() const noexcept { return boxes_; }

private:
    damage_limits limits_;
    std::vector<std::ptrdiff_t> paths_;
    std::vector<std::ptrdiff_t> trace_;
    std::vector<pixel_box> boxes_;
};

/// Merges boxes in place into at most `most` boxes: overlapping ones and those
/// whose union wastes little first, then the pairs that waste least.
void merge_boxes(std::vector<pixel_box>& boxes, std::size_t most);

} // namespace kiv::gpu::opengl
