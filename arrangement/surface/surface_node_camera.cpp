// The surface's view: the camera's easing and the transform it gives, the
// pen preview, the scrollbars, the grid level and the zoom about the caret.
#include "application/document.h"
#include "application/settings.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/song_length.h"
#include "arrangement/surface/region_look.h"
#include "arrangement/surface/surface_camera.h"
#include "arrangement/surface/surface_node.h"
#include "audio/track.h"
#include "audio/transport.h"
#include "model/song_span.h"
#include "ui_toolkit/scrollbar_node.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>
#include <cmath>

namespace event_surface {
namespace {

/// The song may last at most this long.
constexpr double max_song_seconds = Score::maxSongSeconds;

} // namespace

kiv::tsize<double> surface_node::content_size() const
{
    return stage_ptr ? stage_ptr->impl->window_content_size() : kiv::tsize<double> {};
}

song_extent_t surface_node::song_extent() const
{
    const double start = document.startBeats.load();
    return { start, document.endBeats.load() - start, static_cast<int>(lanes_.size()) };
}

Score::TimeSignature surface_node::time_signature() const
{
    return { document.numerator.load(), document.denominator.load() };
}

kiv::affine_transform surface_node::transform() const
{
    return stored_transform;
}

std::pair<double, double> surface_node::viewportOrigin() const
{
    const auto area = lane_area(content_size());
    const auto origin = viewport_origin(camera, { area.w, area.h });
    return { origin.x, origin.y };
}

bool surface_node::transport_running() const
{
    return document.transport->state.load() != Audio::TransportState::Stopped;
}

void surface_node::pan(double dx, double dy)
{
    const auto area = lane_area(content_size());
    pan_camera(camera, camera_target, { area.w, area.h }, dx, dy, transport_running());
}

void surface_node::animateCamera()
{
    auto& transport = *document.transport;
    const auto state = transport.state.load();
    if (!previous_transport_state)
        previous_transport_state = state;
    const double rate = Audio::Transport::defSampleRate;
    const double beats_played = static_cast<double>(transport.position.load()) * transport.bpm.load() / (60.0 * rate);
    ease_camera(camera, camera_target, state, *previous_transport_state, beats_played, song_extent().beats,
                settings::fps_limited);
}

void surface_node::on_update()
{
    waveforms.next_frame(stage_ptr->impl->gl_renderer);
    animateCamera();
    const auto content = content_size();
    const auto song = song_extent();
    stored_transform = surface_transform(camera, content, song);
    set_bounds({ song.start, 0, song.beats, static_cast<double>(song.lanes) });

    if (global_loop_marker->visible)
    {
        const auto span = local_to_global(global_loop_marker->stored_bounds);
        global_loop_marker->set_bounds(global_to_local(kiv::trect<double> { span.x, 3, span.w, 19 }));
    }
    if ((editMode_ == red_pen || editMode_ == green_pen) && pointer_drag == 1)
    {
        preview_drawing();
        return;
    }
    const auto area = lane_area(content);
    const auto origin = viewport_origin(camera, { area.w, area.h });
    const double cw = area.w * std::exp(camera.log_zoom_x), ch = area.h * std::exp(camera.log_zoom_y);
    if (horizontal_scroller && cw > 0)
    {
        horizontal_scroller->scroll(origin.x / cw, area.w / cw);
        horizontal_scroller->visible = true;
    }
    if (vertical_scroller && ch > 0)
    {
        vertical_scroller->scroll(origin.y / ch, area.h / ch);
        vertical_scroller->visible = true;
    }
}

void surface_node::preview_drawing()
{
    const auto area = lane_area(content_size());
    const auto m = global_to_local(last_drag_point);
    const double end = document.endBeats.load();
    if (m.x > end)
        document_end_beats(std::max(end + 0.2 * (m.x - end), end));
    else
    {
        const double left = global_to_local(kiv::tpoint<double> { area.x, area.y }).x;
        const double right = global_to_local(kiv::tpoint<double> { area.x + area.w, area.y }).x;
        double edge = 0;
        bool scroll = false;
        if (m.x > right)
            edge = area.x + area.w, scroll = true;
        else if (m.x < left && drawing_ghost->stored_bounds.x < (left + right) / 2)
            edge = area.x, scroll = true;
        if (scroll)
            pan(0.2 * (last_drag_point.x - edge), 0);
    }
    stretch_drawing_ghost(m);
}

void surface_node::stretch_drawing_ghost(kiv::tpoint<double> m)
{
    const double start = document.startBeats.load();
    const auto signature = time_signature();
    const int lane_count = static_cast<int>(lanes_.size());
    Score::MetricValue value { 1, 8 };
    if (snap_to_grid && lane_count > 0)
    {
        const int lane = std::clamp(static_cast<int>(std::floor(m.y)), 0, lane_count - 1);
        value = lanes_[static_cast<std::size_t>(lane)]->grid_note_value();
    }
    const double g = fine_grid_step(signature, value, grid_level);
    const auto span = pen_preview_span(ghost_start_beat, std::max(m.x, start), g, snap_to_grid);
    auto b = drawing_ghost->stored_bounds;
    b.x = span.begin;
    b.w = span.end - span.begin;
    drawing_ghost->set_bounds(b);
    drawing_ghost->visible = true;
}

void surface_node::updateGridScale(const CamParams& view)
{
    const auto content = content_size();
    if (content.w <= 0)
        return;
    const auto area = lane_area(content);
    grid_level = grid_level_for(time_signature(), song_extent().beats, area.w, view.log_zoom_x,
                                grid_level);
}

void surface_node::update_grid()
{
    updateGridScale(camera);
}

void surface_node::zoomCaret(const kiv::tpoint<double>& log_zoom)
{
    keyboard_navigation = true;
    const kiv::tpoint<double> clamped { clamp_log_zoom(log_zoom.x, min_log_zoom.x, max_log_zoom.x),
                                        clamp_log_zoom(log_zoom.y, min_log_zoom.y, max_log_zoom.y) };
    max_log_zoom = max_log_zoom_for(song_extent());
    const auto area = lane_area(content_size());
    const double caret_x = local_to_global(kiv::tpoint<double> { caretBeat_, 0 }).x;
    const double lane_top = local_to_global(kiv::tpoint<double> { caretBeat_, static_cast<double>(caretLane_) }).y;
    const double lane_bottom =
        local_to_global(kiv::tpoint<double> { caretBeat_, static_cast<double>(caretLane_ + 1) }).y;
    camera_target = caret_zoom_target(camera, clamped, area, caret_x, lane_top, lane_bottom);
    updateGridScale(camera_target);
}

void surface_node::document_end_beats(double end)
{
    const double start = document.startBeats.load();
    const double rate = Audio::Transport::defSampleRate;
    const double tempo = document.transport->bpm.load();
    const double samples = (end - start) * 60.0 * rate / tempo;
    const double seconds = std::floor(samples / rate * 1000.0) / 1000.0;
    if (!(seconds <= max_song_seconds))
        return;
    document.endBeats = end;
    if (auto* field = transport_ui.song_length)
        field->text(calc_displayed_song_length(*this), false);
    updateGridScale(camera);
}

void surface_node::scrollers(kiv::scrollbar_node& horizontal, kiv::scrollbar_node& vertical)
{
    horizontal_scroller = &horizontal;
    vertical_scroller = &vertical;
    horizontal.orientation = kiv::orientation::horizontal;
    vertical.orientation = kiv::orientation::vertical;
    horizontal.z_index(100000);
    vertical.z_index(100000);
    horizontal.scroll([this](double position, double) {
        camera.focus_x = position;
        camera.anchor_x = 0;
    });
    vertical.scroll([this](double position, double) {
        camera.focus_y = position;
        camera.anchor_y = 0;
    });
    horizontal.page_callback = [this](int direction) {
        camera_target = page_target(camera, true, horizontal_scroller->position, direction);
    };
    vertical.page_callback = [this](int direction) {
        camera_target = page_target(camera, false, vertical_scroller->position, direction);
    };
}

} // namespace event_surface
