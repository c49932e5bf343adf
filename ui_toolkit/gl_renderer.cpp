#include "ui_toolkit/gl_renderer.h"

#include "ui_toolkit/frame_timing.h"
#include "ui_toolkit/gl_context.h"
#include "ui_toolkit/gl_program.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <epoxy/gl.h>

#include <boost/gil.hpp>

namespace kiv::gpu::opengl {
namespace {

enum class attribute_kind { floats, colour, integer };

struct attribute
{
    GLuint location;
    GLint components;
    attribute_kind kind;
    std::size_t offset;
};

struct layout
{
    const char* base_name;
    GLsizei stride;
    std::vector<attribute> attributes;
};

constexpr auto F = attribute_kind::floats;
constexpr auto C = attribute_kind::colour;
constexpr auto I = attribute_kind::integer;

// Per alternative: the program and the op record as per-instance vertex data.
const std::array<layout, pass_kinds>& layouts()
{
    static const std::array<layout, pass_kinds> table {{
        {"fill_rect", 20, {{0, 4, F, 0}, {1, 4, C, 16}}},
        {"glow_horz_rect", 24, {{0, 4, F, 0}, {1, 4, C, 16}, {2, 1, F, 20}}},
        {"glow_vert_rect", 24, {{0, 4, F, 0}, {1, 4, C, 16}, {2, 1, F, 20}}},
        {"fill_circle", 32, {{0, 4, F, 0}, {1, 2, F, 16}, {2, 4, C, 24}, {3, 1, F, 28}}},
        {"stroke_circle", 36, {{0, 4, F, 0}, {1, 2, F, 16}, {2, 4, C, 24}, {3, 1, F, 28}, {4, 1, F, 32}}},
        {"glow_circle", 36, {{0, 4, F, 0}, {1, 2, F, 16}, {2, 1, F, 24}, {3, 1, F, 28}, {4, 4, C, 32}}},
        {"stroke_glyph", 36, {{0, 4, F, 0}, {1, 4, F, 16}, {2, 4, C, 32}}},
        {"texture_rect", 32, {{0, 4, F, 0}, {1, 4, F, 16}}},
        {"col_texture_rect", 36, {{0, 4, F, 0}, {1, 4, F, 16}, {2, 4, C, 32}}},
        // The row is a 32-bit integer in the record and reaches the program as one.
        {"wave_texture_rect", 40, {{0, 4, F, 0}, {1, 4, F, 16}, {2, 4, C, 32}, {3, 1, I, 36}}},
        {"triangles", 12, {{0, 2, F, 0}, {1, 4, C, 8}}},
        {"", 0, {}},
        {"", 0, {}},
        {"", 0, {}},
    }};
    return table;
}

constexpr std::array<const char*, 6> uniform_names {"view_size_px", "pt_to_ndc",   "pt_to_px",
                                                     "sdf_sampler",  "img_sampler", "wave_sampler"};
constexpr std::size_t triangles_index = 10;

void define_texture(GLuint texture, GLint internal_format, int width, int height, GLenum format, GLenum type,
                    GLint alignment, const void* pixels, GLint mag_filter)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, type, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace

const char* program_base_name(std::size_t alternative) noexcept
{
    return alternative < pass_kinds ? layouts()[alternative].base_name : "";
}

renderer::renderer(kiv::stage& stage, gl_context& context) : stage_(&stage), context_(&context)
{
    init_gl_();
}

renderer::~renderer()
{
    release_gl();
}

void renderer::init_gl_()
{
    context_->make_current();
    live_ = true;

    glGenTextures(1, &font_atlas_texture_);
    const auto& glyphs = stage_->font_library.atlas;
    define_texture(font_atlas_texture_, GL_RED, int(glyphs.width()), int(glyphs.height()), GL_RED, GL_UNSIGNED_BYTE, 1,
                   glyphs.width() > 0 ? &boost::gil::const_view(glyphs)(0, 0) : nullptr, GL_LINEAR);

    glGenTextures(1, &image_atlas_texture_);
    const auto& sprites = stage_->image_library.atlas;
    define_texture(image_atlas_texture_, GL_RGBA, int(sprites.width()), int(sprites.height()), GL_RGBA,
                   GL_UNSIGNED_INT_8_8_8_8_REV, 4, sprites.width() > 0 ? &boost::gil::const_view(sprites)(0, 0) : nullptr,
                   GL_LINEAR);

    waveform_size_ = waveform_texture_size;
    glGenTextures(1, &waveform_texture_);
    {
        const std::vector<std::uint8_t> zeros(std::size_t(waveform_size_.w) * std::size_t(waveform_size_.h), 0);
        define_texture(waveform_texture_, GL_RED, waveform_size_.w, waveform_size_.h, GL_RED, GL_UNSIGNED_BYTE, 1,
                       zeros.data(), GL_NEAREST);
    }

    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);

    const GLuint textures[] = {font_atlas_texture_, image_atlas_texture_, waveform_texture_};
    for (GLuint unit = 0; unit < 3; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, textures[unit]);
    }

    for (std::size_t i = 0; i <= triangles_index; ++i)
    {
        const layout& l = layouts()[i];
        auto& p = params_[i];
        p.program = load_gl_program({{GL_VERTEX_SHADER, l.base_name, "vert"}, {GL_FRAGMENT_SHADER, l.base_name, "frag"}});
        for (std::size_t u = 0; u < uniform_names.size(); ++u)
            p.uniform_locations[u] = glGetUniformLocation(p.program, uniform_names[u]);
        glGenVertexArrays(1, &p.vertex_array);
        glBindVertexArray(p.vertex_array);
        const bool instanced = i != triangles_index;
        if (instanced)
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        GLuint vertices = 0;
        glGenBuffers(1, &vertices);
        p.buffers.emplace_back(GL_ARRAY_BUFFER, vertices);
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(buffer_bytes), nullptr, GL_STREAM_DRAW);
        point_attributes_(i, 0);
        for (const attribute& a : l.attributes)
        {
            glEnableVertexAttribArray(a.location);
            glVertexAttribDivisor(a.location, instanced ? 1 : 0);
        }
        if (!instanced)
        {
            GLuint indices = 0;
            glGenBuffers(1, &indices);
            p.buffers.emplace_back(GL_ELEMENT_ARRAY_BUFFER, indices);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(buffer_bytes), nullptr, GL_STREAM_DRAW);
        }
    }
    glBindVertexArray(0);
    has_base_instance_ = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
    base_instance_ = has_base_instance_;
    glGetError();
}

void renderer::point_attributes_(std::size_t alternative, std::uint64_t first)
{
    const layout& l = layouts()[alternative];
    const auto& p = params_[alternative];
    glBindVertexArray(p.vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, p.buffers[0].second);
    const std::uint64_t start = first * std::uint64_t(l.stride);
    for (const attribute& a : l.attributes)
    {
        const auto* offset = reinterpret_cast<const void*>(start + a.offset);
        switch (a.kind)
        {
        case attribute_kind::floats:
            glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, l.stride, offset);
            break;
        case attribute_kind::colour:
            // The colour word's bytes are blue, green, red, alpha in memory.
            glVertexAttribPointer(a.location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, l.stride, offset);
            break;
        case attribute_kind::integer:
            glVertexAttribIPointer(a.location, a.components, GL_INT, l.stride, offset);
            break;
        }
    }
}

void renderer::draw_from_base_instance(bool on)
{
    if (!live_ || on == base_instance_ || (on && !has_base_instance_))
        return;
    context_->make_current();
    base_instance_ = on;
    // Drawing through base instances reads every kind's records from the buffer's start.
    for (std::size_t i = 0; i < triangles_index; ++i)
        point_attributes_(i, 0);
    glBindVertexArray(0);
    glGetError();
}

void renderer::release_gl()
{
    if (!live_)
        return;
    context_->make_current();
    glDeleteTextures(1, &waveform_texture_);
    for (std::size_t i = pass_kinds; i-- > 0;)
    {
        auto& p = params_[i];
        if (p.program == 0)
            continue;
        for (const auto& [target, buffer] : p.buffers)
            glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &p.vertex_array);
        glDeleteProgram(p.program);
        p = op::params {};
    }
    glDeleteTextures(1, &image_atlas_texture_);
    glDeleteTextures(1, &font_atlas_texture_);
    font_atlas_texture_ = image_atlas_texture_ = waveform_texture_ = 0;
    current_program_ = 0;
    live_ = false;
    target_holds_last_ = false;
}

void renderer::resize(tsize<double> points, tsize<double> pixels)
{
    if (points.w <= 0 || points.h <= 0)
        return;
    if (live_)
    {
        context_->make_current();
        glViewport(0, 0, GLsizei(pixels.w), GLsizei(pixels.h));
    }
    view_size_ = points;
    uniforms_.view_size_px = pixels;
    // A resized target holds nothing of the last frame.
    target_holds_last_ = false;
    uniforms_.pt_to_ndc = {float(2.0 / points.w), 0.0f, 0.0f, 0.0f, float(-2.0 / points.h), 0.0f, -1.0f, 1.0f, 1.0f};
    uniforms_.pt_to_px = float(pixels.w / points.w);
    // A program bound before the resize holds the old uniforms.
    current_program_ = 0;
}

void renderer::render_sync()
{
    if (!live_)
        return;
    context_->make_current();
    auto& impl = kiv::detail::impl_of(*stage_);
    impl.update();
    clear_color_ = impl.clear_color;
    {
        const auto passes = impl.render_passes();
        const bool boxable = keep_pixels_ && record_(passes, frame_ops_);
        const bool in_boxes = boxable && target_holds_last_ && !waveforms_changed_ && clear_color_ == last_clear_color_
                              && damage_.find(last_frame_ops_, frame_ops_, view_pixels_());
        if (in_boxes)
        {
            ++counters_.partial_frames;
            for (const auto& box : damage_.boxes())
                render_box_(passes, box);
        }
        else
        {
            ++counters_.whole_frames;
            clear_(clear_color_);
            render(passes);
        }
        // A frame that changed waveform rows is drawn whole; the rows are in place for the next.
        waveforms_changed_ = false;
        target_holds_last_ = keep_pixels_;
        if (keep_pixels_)
        {
            std::swap(last_frame_ops_, frame_ops_);
            last_clear_color_ = clear_color_;
        }
    }
    const auto now = std::chrono::steady_clock::now();
    fps_ = next_fps_estimate(fps_, now - last_frame_);
    last_frame_ = now;
}

} // namespace kiv::gpu::opengl
