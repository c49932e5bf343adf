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
    return stage_ptr ? stage_ptr->window_content_size() : kiv::tsize<double> {};
}

song_extent_t surface_node::song_extent() const
{
    const double start = document_.startBeats.load();
    return { start, document_.endBeats.load() - start, static_cast<int>(lanes_.size()) };
}

Score::TimeSignature surface_node::time_signature() const
{
    return { document_.numerator.load(), document_.denominator.load() };
}

kiv::affine_transform surface_node::transform() const
{
    return stored_transform;
}

std::pair<double, double> surface_node::viewportOrigin() const
{
    const auto area = lane_area(content_size());
    const auto origin = viewport_origin(camera_, { area.w, area.h });
    return { origin.x, origin.y };
}

bool surface_node::transport_running() const
{
    return document_.transport->state.load() != Audio::TransportState::Stopped;
}

void surface_node::pan(double dx, double dy)
{
    const auto area = lane_area(content_size());
    pan_camera(camera_, camera_target_, { area.w, area.h }, dx, dy, transport_running());
}

void surface_node::animateCamera()
{
    auto& transport = *document_.transport;
    const auto state = transport.state.load();
    if (!previous_transport_state_)
        previous_transport_state_ = state;
    const double rate = Audio::Transport::defSampleRate;
    const double beats_played = static_cast<double>(transport.position.load()) * transport.bpm.load() / (60.0 * rate);
    ease_camera(camera_, camera_target_, state, *previous_transport_state_, beats_played, song_extent().beats,
                settings::fps_limited);
}

void surface_node::on_update()
{
    waveforms_.next_frame(stage_ptr->gl_renderer());
    animateCamera();
    const auto content = content_size();
    const auto song = song_extent();
    stored_transform = surface_transform(camera_, content, song);
    set_bounds({ song.start, 0, song.beats, static_cast<double>(song.lanes) });

    if (global_loop_marker_->visible)
    {
        const auto span = local_to_global(global_loop_marker_->stored_bounds);
        global_loop_marker_->set_bounds(global_to_local(kiv::trect<double> { span.x, 3, span.w, 19 }));
    }
    if ((editMode_ == red_pen || editMode_ == green_pen) && pointer_drag_ == pointer_drag_t::dragging)
    {
        preview_drawing();
        return;
    }
    const auto area = lane_area(content);
    const auto origin = viewport_origin(camera_, { area.w, area.h });
    const double cw = area.w * std::exp(camera_.log_zoom_x), ch = area.h * std::exp(camera_.log_zoom_y);
    if (horizontal_scroller_ && cw > 0)
    {
        horizontal_scroller_->scroll(origin.x / cw, area.w / cw);
        horizontal_scroller_->visible = true;
    }
    if (vertical_scroller_ && ch > 0)
    {
        vertical_scroller_->scroll(origin.y / ch, area.h / ch);
        vertical_scroller_->visible = true;
    }
}

void surface_node::preview_drawing()
{
    const auto area = lane_area(content_size());
    const auto m = global_to_local(last_drag_point_);
    const double end = document_.endBeats.load();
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
        else if (m.x < left && drawing_ghost_->stored_bounds.x < (left + right) / 2)
            edge = area.x, scroll = true;
        if (scroll)
            pan(0.2 * (last_drag_point_.x - edge), 0);
    }
    stretch_drawing_ghost(m);
}

void surface_node::stretch_drawing_ghost(kiv::tpoint<double> m)
{
    const double start = document_.startBeats.load();
    const auto signature = time_signature();
    const int lane_count = static_cast<int>(lanes_.size());
    Score::MetricValue value { 1, 8 };
    if (snap_to_grid_ && lane_count > 0)
    {
        const int lane = std::clamp(static_cast<int>(std::floor(m.y)), 0, lane_count - 1);
        value = lanes_[static_cast<std::size_t>(lane)]->grid_note_value();
    }
    const double g = fine_grid_step(signature, value, grid_level_);
    const auto span = pen_preview_span(ghost_start_beat_, std::max(m.x, start), g, snap_to_grid_);
    auto b = drawing_ghost_->stored_bounds;
    b.x = span.begin;
    b.w = span.end - span.begin;
    drawing_ghost_->set_bounds(b);
    drawing_ghost_->visible = true;
}

void surface_node::updateGridScale(const CamParams& view)
{
    const auto content = content_size();
    if (content.w <= 0)
        return;
    const auto area = lane_area(content);
    grid_level_ = grid_level_for(time_signature(), song_extent().beats, area.w, view.log_zoom_x,
                                grid_level_);
}

void surface_node::update_grid()
{
    updateGridScale(camera_);
}

void surface_node::zoomCaret(const kiv::tpoint<double>& log_zoom)
{
    keyboard_navigation_ = true;
    const kiv::tpoint<double> clamped { clamp_log_zoom(log_zoom.x, min_log_zoom_.x, max_log_zoom_.x),
                                        clamp_log_zoom(log_zoom.y, min_log_zoom_.y, max_log_zoom_.y) };
    max_log_zoom_ = max_log_zoom_for(song_extent());
    const auto area = lane_area(content_size());
    const double caret_x = local_to_global(kiv::tpoint<double> { caretBeat_, 0 }).x;
    const double lane_top = local_to_global(kiv::tpoint<double> { caretBeat_, static_cast<double>(caretLane_) }).y;
    const double lane_bottom =
        local_to_global(kiv::tpoint<double> { caretBeat_, static_cast<double>(caretLane_ + 1) }).y;
    camera_target_ = caret_zoom_target(camera_, clamped, area, caret_x, lane_top, lane_bottom);
    updateGridScale(camera_target_);
}

void surface_node::document_end_beats(double end)
{
    const double start = document_.startBeats.load();
    const double rate = Audio::Transport::defSampleRate;
    const double tempo = document_.transport->bpm.load();
    const double samples = (end - start) * 60.0 * rate / tempo;
    const double seconds = std::floor(samples / rate * 1000.0) / 1000.0;
    if (!(seconds <= max_song_seconds))
        return;
    document_.endBeats = end;
    if (auto* field = transport_ui_.song_length)
        field->text(calc_displayed_song_length(*this), false);
    updateGridScale(camera_);
}

void surface_node::place_scrollers(const kiv::trect<double>& horizontal, const kiv::trect<double>& vertical)
{
    if (horizontal_scroller_ != nullptr)
        horizontal_scroller_->set_bounds(horizontal);
    if (vertical_scroller_ != nullptr)
        vertical_scroller_->set_bounds(vertical);
}

void surface_node::scrollers(kiv::scrollbar_node& horizontal, kiv::scrollbar_node& vertical)
{
    horizontal_scroller_ = &horizontal;
    vertical_scroller_ = &vertical;
    horizontal.orientation = kiv::orientation::horizontal;
    vertical.orientation = kiv::orientation::vertical;
    horizontal.z_index(100000);
    vertical.z_index(100000);
    horizontal.scroll([this](double position, double) {
        camera_.focus_x = position;
        camera_.anchor_x = 0;
    });
    vertical.scroll([this](double position, double) {
        camera_.focus_y = position;
        camera_.anchor_y = 0;
    });
    horizontal.page_callback = [this](int direction) {
        camera_target_ = page_target(camera_, true, horizontal_scroller_->position, direction);
    };
    vertical.page_callback = [this](int direction) {
        camera_target_ = page_target(camera_, false, vertical_scroller_->position, direction);
    };
}

} // namespace event_surface
