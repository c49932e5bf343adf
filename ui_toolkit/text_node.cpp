// Text layout and drawing of the text node.
#include "ui_toolkit/text_node.h"

#include "ui_toolkit/render_inplace.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"
#include "ui_toolkit/utf8_text.h"

#include <algorithm>
#include <cmath>

namespace kiv {
namespace {

constexpr double right_margin = 10.0;
constexpr std::string_view ellipsis = "...";

} // namespace

text_node::text_node(kiv::stage& stage, node* parent) : fluent_node_base(stage, parent) {}

text_node::~text_node() = default;

text_node& text_node::text(const std::string& value, bool notify)
{
    if (value == text_value)
        return *this;
    text_value = value;
    edit_text = value;
    glyphs_dirty = true;
    recalc_glyphs();
    scroll_x = std::numeric_limits<double>::quiet_NaN();
    if (notify && on_text_changed)
        on_text_changed();
    return *this;
}

text_node& text_node::font(const std::string& name)
{
    if (name == font_name)
        return *this;
    font_name = name;
    if (stage_ptr != nullptr)
        font_cache = stage_ptr->font_library.find_font(font_name);
    glyphs_dirty = true;
    return *this;
}

text_node& text_node::size(double points)
{
    if (points != font_size)
    {
        font_size = points;
        glyphs_dirty = true;
    }
    return *this;
}

const font::font_descr_t* text_node::resolved_font_() const
{
    if (font_cache == nullptr && stage_ptr != nullptr)
        font_cache = stage_ptr->font_library.find_font(font_name);
    return font_cache;
}

void text_node::recalc_glyphs() const
{
    if (stage_ptr == nullptr)
        return;
    const auto* f = resolved_font_();
    if (f == nullptr)
        glyphs.clear(); // no such font: nothing to lay out, nothing to read past
    else
        font::inplace::glyph_descrs(glyphs, edit_text, *f, font_size, advance_scale, kerning_scale);
    glyphs_dirty = false;
}

tsize<double> text_node::rendered_size() const
{
    if (stage_ptr == nullptr)
        return {};
    const auto* f = stage_ptr->font_library.find_font(font_name);
    if (f == nullptr)
        return {};
    std::vector<font::glyph_descr> laid_out;
    font::inplace::glyph_descrs(laid_out, text_value, *f, font_size, advance_scale, kerning_scale);
    return {font::run_width(laid_out), f->line_height() * font_size};
}

text_node& text_node::shrink_to_fit()
{
    const tsize<double> text_size = rendered_size();
    const tsize<double> fitted {text_size.w + font_size * 5.0 / 7.0, text_size.h};
    trect<double> g = local_to_global(bounds());
    g.w = fitted.w;
    g.h = fitted.h;
    stored_bounds = global_to_local(g);
    min_size = fitted;
    max_size = fitted;
    return *this;
}

bool text_node::currently_visible() const
{
    return visible && (!text_value.empty() || editable);
}

trect<double> text_node::window_rect_() const
{
    return local_to_global(bounds());
}

trect<double> text_node::centred_line_rect_(const trect<double>& r, const font::font_descr_t& f) const
{
    const double s = font_size;
    return {r.x, r.y + f.descender * s + (f.line_height() * s - r.h) / 2, r.w, r.h};
}

void text_node::render_flush_left_(render::arena_vector<render::op::stroke_glyph>& out, double run_start, double left,
                                   double limit, double baseline) const
{
    for (const auto& g : glyphs)
    {
        const double box_left = run_start + g.box.x, box_right = box_left + g.box.w;
        if (box_right < left)
            continue;
        double qx = run_start + g.quad.x, qw = g.quad.w;
        float u = g.atlas[0], du = g.atlas[2];
        double t = 1.0;
        bool last = false;
        if (box_left < left)
        {
            const double visible_width = qx + qw - left;
            t = qw > 0 ? visible_width / qw : 0.0;
            const float u_hi = u + du;
            u = u_hi - float(t) * du;
            du = u_hi - u;
            qx = left;
            qw = visible_width;
        }
        else if (box_right > limit)
        {
            const double visible_width = limit - qx;
            t = qw > 0 ? std::max(0.0, visible_width) / qw : 0.0;
            du = float(t) * du;
            qw = std::max(0.0, visible_width);
            last = true;
        }
        const auto alpha = std::uint8_t(std::lround(std::clamp(t, 0.0, 1.0) * 255.0));
        out.push_back({float(qx), float(baseline + g.quad.y), float(qw), float(g.quad.h), u, g.atlas[1], du,
                       g.atlas[3], color.with_alpha(alpha)});
        if (last)
            break;
    }
}

void text_node::render_truncated_tail_(render::arena_vector<render::op::stroke_glyph>& out, double left,
                                       double limit, double baseline, const font::font_descr_t& f) const
{
    std::vector<font::glyph_descr> dots;
    font::inplace::glyph_descrs(dots, ellipsis, f, font_size, advance_scale, kerning_scale);
    const double room = limit - left - font::run_width(dots);
    // The pen where the ellipsis goes: after the last glyph that fits whole.
    double pen = 0.0;
    const auto draw = [&](const font::glyph_descr& g, double origin) {
        out.push_back({float(origin + g.quad.x), float(baseline + g.quad.y), float(g.quad.w), float(g.quad.h),
                       g.atlas[0], g.atlas[1], g.atlas[2], g.atlas[3], color});
    };
    for (const auto& g : glyphs)
    {
        if (std::max(g.pen_end, g.box.x + g.box.w) > room)
            break;
        draw(g, left);
        pen = g.pen_end;
    }
    for (const auto& d : dots)
        draw(d, left + pen);
}

render::pass_list text_node::render_passes(dyn_arena& arena) const
{
    auto passes = node::render_passes(arena);
    const trect<double> r = window_rect_();
    const auto* f = resolved_font_();
    if (f == nullptr)
        return passes;
    if (multiline)
    {
        render_multiline_(passes, arena, r, *f);
        return passes;
    }
    if (glyphs_dirty)
        recalc_glyphs();
    if (editing)
    {
        render_editing_(passes, arena, r, *f);
        return passes;
    }

    const double w = r.w, W = font::run_width(glyphs);
    const trect<double> line = centred_line_rect_(r, *f);
    const double baseline = line.y + line.h;
    auto ops = render::make_ops<render::op::stroke_glyph>(arena);

    if (alignment >= 0 && alignment <= 2)
    {
        const double left = std::min(r.x, r.x + r.w) + corner_radius;
        const double limit = left + (w - right_margin);
        if (keep_start_visible && W > w - right_margin)
            render_truncated_tail_(ops, left, limit, baseline, *f);
        else
            render_flush_left_(ops, left - std::max(0.0, W - (w - right_margin)), left, limit, baseline);
    }
    else if (alignment >= 6 && alignment <= 8)
    {
        const double run_start = std::max(r.x, r.x + r.w) - W;
        double tallest = 0.0;
        for (const auto& g : glyphs)
            tallest = std::max(tallest, g.box.h);
        // The box heights are already in points; the size is applied once more on purpose.
        const double M = tallest * font_size;
        double base = line.y + line.h;
        if (alignment == 7)
            base += std::max(0.0, (line.h - M) / 2);
        else if (alignment == 8)
            base = line.y + 2 * line.h - M;
        for (const auto& g : glyphs)
            ops.push_back({float(run_start + g.quad.x), float(base + g.quad.y), float(g.quad.w), float(g.quad.h),
                           g.atlas[0], g.atlas[1], g.atlas[2], g.atlas[3], color});
    }
    else
    {
        const double margin = (w - std::min(w, W)) / 2;
        const trect<double> target {r.x + margin, line.y, w - margin, line.h};
        if (w - margin >= W)
            render::string_at_ops_in_place(ops, target, text_value, *f, color, font_size, advance_scale,
                                           kerning_scale);
        else
        {
            const auto bytes = double(text_value.size());
            const long n = long(std::trunc((w - margin) * bytes / W)) - 3;
            std::string shown(ellipsis);
            if (n > 0)
            {
                // Keep whole characters: the cut moves forward to the next character boundary.
                const std::size_t from = utf8_text::boundary_at_or_after(
                    text_value, text_value.size() - std::min<std::size_t>(std::size_t(n), text_value.size()));
                shown += text_value.substr(from);
            }
            render::string_at_ops_in_place(ops, target, shown, *f, color, font_size, advance_scale, kerning_scale);
        }
    }
    passes.emplace_back(std::move(ops));
    return passes;
}

void text_node::render_multiline_(render::pass_list& passes, dyn_arena& arena, const trect<double>& r,
                                  const font::font_descr_t& f) const
{
    auto ops = render::make_ops<render::op::stroke_glyph>(arena);
    const double L = f.line_height() * font_size * line_spacing;
    const double right = std::max(r.x, r.x + r.w);
    double pen_x = r.x, pen_y = r.y;
    std::vector<font::glyph_descr> word_glyphs;

    const auto draw_word = [&](std::string_view word) {
        font::inplace::glyph_descrs(word_glyphs, word, f, font_size, advance_scale, kerning_scale);
        const double ww = font::run_width(word_glyphs);
        if (pen_x + ww >= right)
        {
            pen_x = r.x;
            pen_y += L * line_spacing;
        }
        render::string_at_ops_in_place(ops, {pen_x, pen_y, ww, L}, word, f, color, font_size, advance_scale,
                                       kerning_scale);
        pen_x += ww;
    };
    const auto drop_leading = [](std::string_view s, std::string_view what) {
        const auto first = s.find_first_not_of(what);
        return first == std::string_view::npos ? std::string_view() : s.substr(first);
    };

    std::string_view rest = drop_leading(text_value, " \n");
    while (!rest.empty())
    {
        const std::size_t before = rest.size();
        const std::size_t p = rest.find_first_of(" \n");
        if (p == std::string_view::npos)
        {
            draw_word(rest);
            break;
        }
        if (rest[p] == '\n')
        {
            draw_word(rest.substr(0, p));
            pen_x = r.x;
            pen_y += L;
            rest = drop_leading(rest.substr(p + 1), " ");
        }
        else
        {
            draw_word(rest.substr(0, p + 1));
            rest = drop_leading(rest.substr(p), " ");
        }
        if (rest.size() == before)
            break;
    }
    passes.emplace_back(std::move(ops));
}

} // namespace kiv
