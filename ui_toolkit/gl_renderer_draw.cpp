// Drawing the passes of one frame.
#include "ui_toolkit/gl_context.h"
#include "ui_toolkit/gl_program.h"
#include "ui_toolkit/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace kiv::gpu::opengl {
namespace {

constexpr std::size_t triangles_index = 10;

// Glows add light; everything else blends over what is there.
bool additive(std::size_t alternative) noexcept
{
    return alternative == 1 || alternative == 2 || alternative == 5;
}

template <class T, class... Ts>
constexpr std::size_t index_in(const std::variant<Ts...>*) noexcept
{
    std::size_t i = 0;
    ((std::is_same_v<T, Ts> ? false : (++i, true)) && ...);
    return i;
}

template <class T>
constexpr std::size_t alternative_of = index_in<T>(static_cast<const render::pass_t*>(nullptr));

/// Calls f(alternative, ops) for every pass that is an op vector (kinds 0 to 9), in order.
template <class F>
void for_each_op_vector(const render::pass_list& passes, F&& f)
{
    for (const auto& pass : passes)
        std::visit(
            [&](const auto& p) {
                using P = std::decay_t<decltype(p)>;
                if constexpr (alternative_of<P> < triangles_index)
                    f(alternative_of<P>, p);
            },
            pass);
}

} // namespace

void renderer::bind_program_(std::size_t alternative)
{
    const auto& p = params_[alternative];
    if (p.program == current_program_)
        return;
    current_program_ = p.program;
    glUseProgram(p.program);
    validate_gl_program(p.program);
    ++counters_.program_binds;
    const auto& loc = p.uniform_locations;
    if (loc[0] != -1)
        glUniform2f(loc[0], float(uniforms_.view_size_px.w), float(uniforms_.view_size_px.h));
    if (loc[1] != -1)
        glUniformMatrix3fv(loc[1], 1, GL_FALSE, uniforms_.pt_to_ndc.data());
    if (loc[2] != -1)
        glUniform1f(loc[2], uniforms_.pt_to_px);
    for (int unit = 0; unit < 3; ++unit)
        if (loc[std::size_t(3 + unit)] != -1)
            glUniform1i(loc[std::size_t(3 + unit)], unit);
    glBlendFunc(GL_SRC_ALPHA, additive(alternative) ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

void renderer::orphan_and_fill_(std::size_t alternative, std::uint32_t target, std::uint32_t buffer,
                                std::uint64_t bytes, const void* data)
{
    glBindBuffer(target, buffer);
    // Fresh storage first, so that a buffer the GPU still reads is never waited for.
    glBufferData(target, GLsizeiptr(states_[alternative].last_upload), nullptr, GL_STREAM_DRAW);
    glBufferData(target, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
    states_[alternative].last_upload = bytes;
}

void renderer::upload_ops_(const render::pass_list& passes)
{
    std::array<std::uint64_t, pass_kinds> bytes {};
    for_each_op_vector(passes, [&](std::size_t alternative, const auto& ops) {
        bytes[alternative] += ops.size() * sizeof(ops[0]);
    });
    // Every kind's buffer gets fresh storage of the frame's size, so that one
    // the GPU still reads is never waited for, and is written through a mapping.
    std::array<std::uint8_t*, pass_kinds> cursor {};
    std::array<std::uint64_t, pass_kinds> written {};
    for (std::size_t i = 0; i < triangles_index; ++i)
    {
        if (bytes[i] == 0)
            continue;
        glBindBuffer(GL_ARRAY_BUFFER, params_[i].buffers[0].second);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes[i]), nullptr, GL_STREAM_DRAW);
        cursor[i] = static_cast<std::uint8_t*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes[i]),
                                                                GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
        states_[i].last_upload = bytes[i];
        ++counters_.uploads;
    }
    for_each_op_vector(passes, [&](std::size_t alternative, const auto& ops) {
        const std::uint64_t n = ops.size() * sizeof(ops[0]);
        if (n == 0)
            return;
        if (cursor[alternative] != nullptr)
            std::memcpy(cursor[alternative] + written[alternative], ops.data(), n);
        else
        {
            // A buffer that could not be mapped takes each pass's records as they come.
            glBindBuffer(GL_ARRAY_BUFFER, params_[alternative].buffers[0].second);
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(written[alternative]), GLsizeiptr(n), ops.data());
        }
        written[alternative] += n;
    });
    for (std::size_t i = 0; i < triangles_index; ++i)
        if (cursor[i] != nullptr)
        {
            glBindBuffer(GL_ARRAY_BUFFER, params_[i].buffers[0].second);
            glUnmapBuffer(GL_ARRAY_BUFFER);
        }
    drawn_ = {};
}

template <class Op>
void renderer::draw_ops_(std::size_t alternative, const render::arena_vector<Op>& ops)
{
    const auto& p = params_[alternative];
    const std::size_t limit = buffer_bytes / sizeof(Op);
    std::uint64_t& first = drawn_[alternative];
    for (std::size_t at = 0; at < ops.size();)
    {
        const std::size_t n = std::min(ops.size() - at, limit);
        if (base_instance_)
            glBindVertexArray(p.vertex_array);
        else
            point_attributes_(alternative, first + at);
        bind_program_(alternative);
        if (base_instance_)
            glDrawArraysInstancedBaseInstance(GL_TRIANGLE_STRIP, 0, 4, GLsizei(n), GLuint(first + at));
        else
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(n));
        ++counters_.draws;
        counters_.instances += n;
        at += n;
    }
    first += ops.size();
}

void renderer::draw_triangles_(const render::pass::triangles& pass)
{
    const std::uint64_t vertex_bytes = pass.vertices.size() * sizeof(render::op::triangle_vertex);
    if (pass.indices.empty() || pass.vertices.empty() || vertex_bytes >= buffer_bytes)
        return;
    const auto& p = params_[triangles_index];
    orphan_and_fill_(triangles_index, GL_ARRAY_BUFFER, p.buffers[0].second, vertex_bytes, pass.vertices.data());
    for (std::size_t at = 0; at < pass.indices.size();)
    {
        const std::size_t n = std::min<std::size_t>(pass.indices.size() - at, index_batch);
        glBindVertexArray(p.vertex_array);
        orphan_and_fill_(triangles_index, GL_ELEMENT_ARRAY_BUFFER, p.buffers[1].second, 4 * n,
                         pass.indices.data() + at);
        for (const auto& [target, buffer] : p.buffers)
            glBindBuffer(target, buffer);
        bind_program_(triangles_index);
        glDrawElements(GL_TRIANGLES, GLsizei(n), GL_UNSIGNED_INT, nullptr);
        ++counters_.draws;
        at += n;
    }
}

void renderer::apply_scissor_(const scissor_box& clip)
{
    scissor_box b = clip;
    if (box_)
    {
        const int left = std::max(b.left, box_->left), bottom = std::max(b.bottom, box_->bottom);
        const int right = std::min(b.left + b.width, box_->left + box_->width);
        const int top = std::min(b.bottom + b.height, box_->bottom + box_->height);
        b = {left, bottom, std::max(0, right - left), std::max(0, top - bottom)};
    }
    glScissor(b.left, b.bottom, b.width, b.height);
}

void renderer::clip_begin_(const render::pass::clip_rect_begin& clip)
{
    const auto box = scissors_.push({clip.x, clip.y, clip.w, clip.h});
    glEnable(GL_SCISSOR_TEST);
    apply_scissor_(box);
}

void renderer::clip_end_()
{
    scissor_box box;
    if (scissors_.pop(box))
        apply_scissor_(box);
    else if (box_)
        glScissor(box_->left, box_->bottom, box_->width, box_->height);
    else
        glDisable(GL_SCISSOR_TEST);
}

void renderer::upload_waveform_(std::uint64_t row, std::uint64_t x, std::uint64_t width, const std::uint8_t* bytes)
{
    // Outside the texture OpenGL would refuse it; refuse it here without touching the GL state.
    if (width == 0 || row >= std::uint64_t(waveform_size_.h) || x >= std::uint64_t(waveform_size_.w)
        || width > std::uint64_t(waveform_size_.w) - x)
        return;
    waveforms_changed_ = true;
    glBindTexture(GL_TEXTURE_2D, waveform_texture_);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(width));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), GLint(row), GLsizei(width), 1, GL_RED, GL_UNSIGNED_BYTE, bytes);
}

void renderer::waveform_data(std::uint64_t row, std::uint64_t x, std::uint64_t width, const std::uint8_t* bytes)
{
    if (!live_)
        return;
    context_->make_current();
    upload_waveform_(row, x, width, bytes);
    glGetError();
}

void renderer::render(const render::pass_list& passes)
{
    if (!live_)
        return;
    const auto frame = frame_scissors_();
    scissors_.view_size = frame.view_size;
    scissors_.px_per_pt = frame.px_per_pt;
    upload_ops_(passes);
    for (const auto& pass : passes)
    {
        std::visit(
            [this](const auto& p) {
                using P = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<P, render::pass::triangles>)
                    draw_triangles_(p);
                else if constexpr (std::is_same_v<P, render::pass::clip_rect_begin>)
                    clip_begin_(p);
                else if constexpr (std::is_same_v<P, render::pass::clip_rect_end>)
                    clip_end_();
                else if constexpr (std::is_same_v<P, render::pass::stream_waveform_texture_data>)
                    upload_waveform_(p.row, p.column, p.samples.size(), p.samples.data());
                else
                    draw_ops_(alternative_of<P>, p);
            },
            pass);
    }
    // A frame whose clips did not pair up must not leave the next one clipped.
    if (!scissors_.clip_stack.empty())
    {
        scissors_.clip_stack.clear();
        if (!box_)
            glDisable(GL_SCISSOR_TEST);
    }
    glGetError();
}

} // namespace kiv::gpu::opengl
