#include "arrangement/arrangement_background.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/surface_node.h"
#include "audio/track.h"
#include "ui_toolkit/glyph_layout.h"
#include "ui_toolkit/render_inplace.h"
#include "ui_toolkit/stage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace event_surface {

namespace {

constexpr Score::MetricValue eighth { 1, 8 };
constexpr kiv::color grid_color { 0xff63748eu };

const kiv::color& bg_shaded()
{
    static const kiv::color shaded = [] {
        const kiv::color orig(0xff1d232au);
        const kiv::color normal = orig.with_luminosity(orig.luminosity() * 0.85);
        return normal.with_luminosity(normal.luminosity() * 0.65);
    }();
    return shaded;
}

double step(const grid_view_t& v, const Score::MetricValue& value, int level)
{
    return Score::major_dt_at_scale(v.signature, value, level);
}

/// floor of a double quotient taken as a single-precision number.
float floor_f(double quotient)
{
    return std::floor(static_cast<float>(quotient));
}

/// Lines closer than this many points would fill the window and make the
/// frame crawl; a camera zoomed so far (or none yet) shows none of them.
constexpr double min_spacing = 2;

bool usable(double spacing)
{
    return std::isfinite(spacing) && spacing >= min_spacing;
}

/// A small text of whole numbers joined by ".".
struct label_text
{
    std::array<char, 48> chars {};
    std::size_t length = 0;

    void add(long long n)
    {
        if (length > 0 && length < chars.size())
            chars[length++] = '.';
        const auto r = std::to_chars(chars.data() + length, chars.data() + chars.size(), n);
        length = static_cast<std::size_t>(r.ptr - chars.data());
    }
    std::string_view view() const { return { chars.data(), length }; }
};

} // namespace

void for_each_background_rect(const grid_view_t& v, int lanes, const std::function<Score::MetricValue(int)>& note_value,
                              const std::function<void(const grid_rect_t&)>& out)
{
    const double W = v.width, H = v.height;
    const double h = v.b * step(v, eighth, v.level - 1) + v.d;
    if (!usable(h))
        return;
    const float r0 = floor_f((v.oy - 25) / h);

    if (lanes > 0)
    {
        const double P = v.a * step(v, eighth, v.level) + v.c;
        const double Q = 8 * P;
        if (usable(P))
            for (float C = floor_f((v.ox - 245) / Q) * static_cast<float>(Q) - static_cast<float>(v.ox + 4 * P);
                 C < W; C += static_cast<float>(Q))
                out({ C + 245, 0, static_cast<float>(4 * P), static_cast<float>(H), bg_shaded() });
    }

    const double pixel = v.device_pixel;
    const std::uint8_t alpha = pixel == 1.0 ? 0x80 : 0xcc;
    const kiv::color fine_color = grid_color.with_alpha(alpha);
    // The lane shown in the row at the window's top edge.
    float k = static_cast<float>((0 - v.f) / v.d);
    for (float y = r0 * static_cast<float>(h) - static_cast<float>(v.oy); y <= H; y += static_cast<float>(h), k += 1)
    {
        out({ 0, y + 24.5f, static_cast<float>(W), 1, grid_color });
        if (lanes <= 0)
            continue;
        const int lane = static_cast<int>(std::clamp(k, 0.0f, static_cast<float>(lanes - 1)));
        const auto value = note_value(lane);
        const double fine = v.a * step(v, value, v.level - 1) + v.c;
        const double coarse = v.a * step(v, value, v.level) + v.c;
        if (usable(fine))
            for (float X = floor_f((v.ox - 245) / fine) * static_cast<float>(fine) - static_cast<float>(v.ox); X < W;
                 X += static_cast<float>(fine))
                out({ static_cast<float>(245 - pixel / 2 + X), y + 25, static_cast<float>(pixel),
                      static_cast<float>(h), fine_color });
        if (usable(coarse))
            for (float X = floor_f((v.ox - 245) / coarse) * static_cast<float>(coarse) - static_cast<float>(v.ox);
                 X < W; X += static_cast<float>(coarse))
                out({ X + 244.5f, y + 25, 1, static_cast<float>(h), grid_color });
    }
}

void for_each_ruler_label(const grid_view_t& v, const std::function<void(const ruler_label_t&)>& out)
{
    const int L = v.level;
    const double s = step(v, eighth, std::max(L, -1));
    const double t = v.a * s;
    if (!usable(t) || v.a == 0)
        return;
    const int N = v.signature.numerator;
    const double u = step(v, eighth, 0);
    const double A = N % 2 != 0 ? step(v, eighth, 1) : step(v, eighth, 2);
    double F = step(v, eighth, 2);
    if (F >= 1 && N % 2 != 0)
        F /= 2;
    const double q = s / A, j = s / u;
    const double g = v.signature.denominator == 4 ? 1 : 2;

    for (double G = std::floor((v.ox - 245) / t) * t - v.ox; G < v.width; G += t)
    {
        const double B = (G + 245 - v.e) / v.a;
        if (B < v.start_beats)
            continue;
        if (B > v.end_beats)
            break;
        label_text text;
        double size = 13;
        if (L >= 2)
            text.add(std::llround(B / F) + 1);
        else if (L == 0)
        {
            const double r = std::round(g * B);
            const double n = std::floor(q * r);
            const double m = r - std::round(n / q);
            text.add(static_cast<long long>(n) + 1);
            if (m == 0)
                size = 15;
            else
                text.add(static_cast<long long>(m) + 1);
        }
        else
        {
            const double r = std::round(g * B / j);
            const double p = std::floor(r * j);
            const double n = std::floor(q * p / j);
            const auto m = static_cast<long long>(p - std::round(n * j / q));
            const auto i = static_cast<long long>(r - p / j);
            text.add(static_cast<long long>(n) + 1);
            if (m == 0 && i == 0)
                size = 15;
            else
            {
                text.add(m + 1);
                if (i != 0)
                {
                    text.add(i + 1);
                    size = 9;
                }
            }
        }
        out({ text.view(), size, G + 245 });
    }
}

namespace background {

grid_view_t read_grid_view(arrangement_view& view)
{
    auto& surface = view.surface();
    const auto& song = view.document();
    grid_view_t g;
    const auto transform = surface.global_transform();
    const auto& m = transform.matrix();
    g.a = m[0][0];
    g.b = m[0][1];
    g.c = m[1][0];
    g.d = m[1][1];
    g.e = m[2][0];
    g.f = m[2][1];
    const auto origin = surface.viewportOrigin();
    g.ox = origin.first;
    g.oy = origin.second;
    g.level = surface.grid_level();
    const auto content = view.stage_ptr->window_content_size();
    g.width = content.w;
    g.height = content.h;
    g.signature = { song.numerator.load(), song.denominator.load() };
    g.start_beats = song.startBeats.load();
    g.end_beats = song.endBeats.load();
    const double scale = view.stage_ptr->backing_scale_factor();
    g.device_pixel = scale > 0 ? 1 / scale : 1;
    return g;
}

kiv::render::pass_list gpu_render_background(arrangement_view& view, kiv::dyn_arena& arena)
{
    auto passes = kiv::render::make_pass_list(arena);
    auto rects = kiv::render::make_ops<kiv::render::op::fill_rect>(arena);
    const auto& lanes = view.surface().lanes();
    for_each_background_rect(
        read_grid_view(view), static_cast<int>(lanes.size()),
        [&lanes](int lane) { return lanes[std::size_t(lane)]->track.quantizeValue.load(); },
        [&rects](const grid_rect_t& r) { rects.push_back({ r.x, r.y, r.w, r.h, r.color }); });
    passes.emplace_back(std::move(rects));
    return passes;
}

kiv::render::pass_list gpu_render_bar_numbers(arrangement_view& view, kiv::dyn_arena& arena)
{
    auto passes = kiv::render::make_pass_list(arena);
    auto rects = kiv::render::make_ops<kiv::render::op::fill_rect>(arena);
    auto circles = kiv::render::make_ops<kiv::render::op::fill_circle>(arena);
    auto strokes = kiv::render::make_ops<kiv::render::op::stroke_glyph>(arena);
    // Every label of every frame is laid out into this one vector.
    static std::vector<kiv::font::glyph_descr> glyphs;
    if (const auto* ubuntu = view.stage_ptr->font_library.find_font("Ubuntu Regular"))
    {
        const double font_height = ubuntu->line_height() * 13;
        const auto grid = read_grid_view(view);
        for_each_ruler_label(grid, [&](const ruler_label_t& label) {
            kiv::font::inplace::glyph_descrs(glyphs, label.text, *ubuntu, label.size, 1, 1);
            const double w = kiv::font::run_width(glyphs);
            const double lx = std::round(static_cast<float>(label.line_x - w / 2));
            for (const double top : { 14 - font_height, grid.height - 115 })
            {
                const kiv::trect<double> box { lx - 3, top, w + 6, font_height + 6 };
                kiv::render::inplace::fill_rect_non_corner_ops(rects, box, 5, bg_shaded());
                kiv::render::inplace::fill_rect_corner_ops(circles, box, 5, bg_shaded());
            }
            for (const double baseline : { 17.0, grid.height - 112 + font_height })
                for (const auto& glyph : glyphs)
                    strokes.push_back({ static_cast<float>(glyph.quad.x + lx), static_cast<float>(glyph.quad.y + baseline),
                                        static_cast<float>(glyph.quad.w), static_cast<float>(glyph.quad.h),
                                        glyph.atlas[0], glyph.atlas[1], glyph.atlas[2], glyph.atlas[3], grid_color });
        });
    }
    passes.emplace_back(std::move(rects));
    passes.emplace_back(std::move(circles));
    passes.emplace_back(std::move(strokes));
    return passes;
}

} // namespace background

} // namespace event_surface
