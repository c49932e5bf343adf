#include "arrangement/play_head_overlay.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/surface_node.h"
#include "audio/track.h"
#include "audio/transport.h"
#include "ui_toolkit/stage.h"

#include <cmath>

#include <sys/time.h>

namespace event_surface {

kiv::color caret_color(int editMode, bool automationLane)
{
    switch (editMode)
    {
    case surface_node::red_pen:
        return automationLane ? kiv::color(0xffe5d32eu) : kiv::color(0xfff20000u);
    case surface_node::green_pen:
        return automationLane ? kiv::color(0xff74dde8u) : kiv::color(0xff00b300u);
    default:
        return kiv::colors::white;
    }
}

kiv::color blinking(kiv::color c, std::uint64_t elapsed_ms)
{
    if (elapsed_ms < 500)
        return c;
    const double level = (1 - std::cos(double(elapsed_ms) * 0.006006006006006006)) / 2;
    return c.with_alpha(static_cast<std::uint8_t>(std::round(c.alpha() * level)));
}

float play_head_x(double e, double a, double beats)
{
    return std::round(static_cast<float>(e - 1 + a * beats));
}

std::int64_t wall_clock_ms()
{
    timeval now {};
    gettimeofday(&now, nullptr);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

kiv::render::pass_list gpu_render_play_head(arrangement_view& view, kiv::dyn_arena& arena)
{
    auto passes = kiv::render::make_pass_list(arena);
    auto& surface = view.surface();
    const auto& lanes = surface.lanes();
    if (lanes.empty())
        return passes;
    auto rects = kiv::render::make_ops<kiv::render::op::fill_rect>(arena);
    const auto transform = surface.global_transform();
    const auto& m = transform.matrix();
    const double a = m[0][0], b = m[0][1], d = m[1][1], e = m[2][0];
    if (surface.play_head_visible())
    {
        const auto& transport = *view.document().transport;
        const double beats = double(transport.position.load()) * transport.bpm.load() / 60
                             / Audio::Transport::defSampleRate.load();
        const float height = static_cast<float>(view.stage_ptr->window_content_size().h);
        rects.push_back({ play_head_x(e, a, beats), 0, 2, height, kiv::color(0xffb6d5ffu) });
    }
    const int lane = surface.caret_lane();
    const auto type = lanes[std::size_t(lane)]->track.trackType();
    const bool automation = type == Audio::Track::command || type == Audio::Track::control;
    const auto elapsed = static_cast<std::uint64_t>(wall_clock_ms() - surface.caret_blink_epoch());
    const auto color = blinking(caret_color(surface.edit_mode(), automation), elapsed);
    const auto at = surface.global_transform().map(kiv::tpoint<double> { surface.caret_beat(), double(lane) });
    rects.push_back({ static_cast<float>(at.x - 0.5), static_cast<float>(at.y), 1, static_cast<float>(d + b), color });
    passes.emplace_back(std::move(rects));
    return passes;
}

} // namespace event_surface
