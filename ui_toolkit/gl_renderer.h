#pragma once
// The OpenGL 3.2 core renderer of the stage. Every op kind of the render
// passes has its own program and is drawn as instanced four-vertex strips:
// once a frame, all op vectors of one kind are copied from the frame arena
// byte for byte, in pass order, into that kind's buffer as per-instance vertex
// data, and each pass draws its stretch of it. Triangle lists are drawn indexed, clip rectangles become the
// scissor box, and waveform rows are copied into an 8192 x 256 texture.
// OpenGL errors and shader failures are read and ignored: drawing goes on.
// Main thread only, with the context current; the GL objects are released by
// release_gl() or the destructor, which make the context current first.
#include "ui_toolkit/color.h"
#include "ui_toolkit/frame_damage.h"
#include "ui_toolkit/geometry.h"
#include "ui_toolkit/gl_scissors.h"
#include "ui_toolkit/render_pass.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kiv {
class stage;
}

namespace kiv::gpu::opengl {

class gl_context;

/// The number of pass alternatives; the last three are markers without a program.
inline constexpr std::size_t pass_kinds = std::variant_size_v<render::pass_t>;
/// Every GPU buffer's size, and so the most bytes one draw takes.
inline constexpr std::uint64_t buffer_bytes = 4u * 1024u * 1024u;
/// Indices per indexed draw: the most whole triangles below 1,048,576 indices.
inline constexpr std::uint64_t index_batch = 1048575;
inline constexpr tsize<int> waveform_texture_size {8192, 256};

namespace op {
/// The GL objects of one pass alternative.
struct params
{
    std::uint32_t program = 0;
    std::uint32_t vertex_array = 0;
    /// (binding target, buffer name): the vertex buffer, and for triangles the index buffer.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> buffers;
    /// view_size_px, pt_to_ndc, pt_to_px, sdf_sampler, img_sampler, wave_sampler; -1 when unused.
    std::array<std::int32_t, 6> uniform_locations {-1, -1, -1, -1, -1, -1};
};
struct state
{
    /// Bytes of the last upload of this alternative, for orphaning the buffer.
    std::uint64_t last_upload = 0;
};
} // namespace op

struct uniforms
{
    tsize<double> view_size_px;
    /// Three packed columns.
    std::array<float, 9> pt_to_ndc {};
    float pt_to_px = 1.0f;
};

/// Counts of what the renderer asked of OpenGL since it was made; read by tests.
struct draw_counters
{
    std::uint64_t draws = 0;
    std::uint64_t program_binds = 0;
    std::uint64_t instances = 0;
    /// Uploads of op records into a kind's buffer (at most one per kind and frame).
    std::uint64_t uploads = 0;
    /// Frames drawn whole, and frames drawn box by box (see keep_pixels_between_frames)
    /// with the number of boxes and of pixels they covered.
    std::uint64_t whole_frames = 0;
    std::uint64_t partial_frames = 0;
    std::uint64_t boxes = 0;
    std::uint64_t box_pixels = 0;
};

/// The program base name of each pass alternative; empty for the markers.
const char* program_base_name(std::size_t alternative) noexcept;

class renderer
{
public:
    /// Makes the context current and sets up textures, programs and buffers.
    renderer(kiv::stage& stage, gl_context& context);
    ~renderer();
    renderer(const renderer&) = delete;
    renderer& operator=(const renderer&) = delete;

    /// The view's new size: the viewport and the uniforms follow. Empty sizes are ignored.
    void resize(tsize<double> points, tsize<double> pixels);

    /// One frame into the framebuffer bound now: the stage's update, its passes,
    /// clearing to its background colour, drawing, the frame-rate estimate.
    void render_sync();
    /// Says that the framebuffer keeps its pixels from one frame to the next (a
    /// GL area's own framebuffer does). Frames then draw only the boxes whose
    /// pixels differ from the frame before: the pixels come out the same as
    /// drawing everything, for far less of the rasteriser's work. Off by default.
    void keep_pixels_between_frames(bool on) noexcept;
    /// Draws the passes in order; the caller has cleared and keeps the arena alive.
    void render(const render::pass_list& passes);
    /// Copies `width` bytes into waveform texture row `row` from column `x`.
    void waveform_data(std::uint64_t row, std::uint64_t x, std::uint64_t width, const std::uint8_t* bytes);

    /// Deletes every GL object with the context current; later calls draw nothing.
    void release_gl();

    std::uint32_t waveform_texture() const noexcept { return waveform_texture_; }
    tsize<int> waveform_size() const noexcept { return waveform_size_; }
    double fps() const noexcept { return fps_; }
    tsize<double> view_size() const noexcept { return view_size_; }
    const struct uniforms& current_uniforms() const noexcept { return uniforms_; }
    const op::params& params_of(std::size_t alternative) const { return params_.at(alternative); }
    const draw_counters& counters() const noexcept { return counters_; }
    const opengl_scissors& scissors() const noexcept { return scissors_; }

    /// Whether a pass's draw starts at its records through a base instance
    /// (OpenGL 4.2 or GL_ARB_base_instance) rather than by pointing the
    /// attributes at them, as it must on older drivers. Both draw the same
    /// pixels; the choice is offered so tests can compare them, and it is
    /// only switched on where the driver has base instances.
    bool draws_from_base_instance() const noexcept { return base_instance_; }
    void draw_from_base_instance(bool on);

private:
    void init_gl_();
    void bind_program_(std::size_t alternative);
    /// Copies every op vector of the frame into its kind's buffer.
    void upload_ops_(const render::pass_list& passes);
    /// Points the alternative's attributes at its record `first` in its buffer.
    void point_attributes_(std::size_t alternative, std::uint64_t first);
    template <class Op>
    void draw_ops_(std::size_t alternative, const render::arena_vector<Op>& ops);
    void draw_triangles_(const render::pass::triangles& pass);
    void clip_begin_(const render::pass::clip_rect_begin& clip);
    void clip_end_();
    void upload_waveform_(std::uint64_t row, std::uint64_t x, std::uint64_t width, const std::uint8_t* bytes);
    void orphan_and_fill_(std::size_t alternative, std::uint32_t target, std::uint32_t buffer, std::uint64_t bytes,
                          const void* data);
    /// The scissor box of the clip in force, within the box being drawn again.
    void apply_scissor_(const scissor_box& clip);
    /// An empty clip stack with the view's size and pixels per point.
    opengl_scissors frame_scissors_() const;
    /// The whole view in framebuffer pixels.
    pixel_box view_pixels_() const noexcept;
    void clear_(color c);
    /// Records the frame's drawing ops with the pixels each can touch; false
    /// when the frame must be drawn whole whatever changed (it streams waveform rows).
    bool record_(const render::pass_list& passes, frame_ops& into) const;
    /// Draws, inside `box`, the passes' ops that reach into it.
    void render_box_(const render::pass_list& passes, const pixel_box& box);

    kiv::stage* stage_;
    gl_context* context_;
    bool live_ = false;
    std::uint32_t current_program_ = 0;
    color clear_color_ = color(0xff333333);
    tsize<double> view_size_;
    struct uniforms uniforms_;
    std::array<op::params, pass_kinds> params_ {};
    std::array<op::state, pass_kinds> states_ {};
    /// Per kind, the records of this frame's passes drawn so far: where the next pass's records begin.
    std::array<std::uint64_t, pass_kinds> drawn_ {};
    bool has_base_instance_ = false;
    bool base_instance_ = false;
    opengl_scissors scissors_;
    std::uint32_t font_atlas_texture_ = 0;
    std::uint32_t image_atlas_texture_ = 0;
    std::uint32_t waveform_texture_ = 0;
    tsize<int> waveform_size_;
    std::chrono::steady_clock::time_point last_frame_ = std::chrono::steady_clock::now();
    double fps_ = 0.0;
    draw_counters counters_;
    /// Damage tracking: the last frame drawn and whether the target still holds it.
    bool keep_pixels_ = false;
    bool target_holds_last_ = false;
    bool waveforms_changed_ = false;
    color last_clear_color_;
    frame_ops last_frame_ops_;
    frame_ops frame_ops_;
    damage_finder damage_;
    /// While a box is drawn again, the box every scissor stays within.
    std::optional<scissor_box> box_;
};

} // namespace kiv::gpu::opengl
