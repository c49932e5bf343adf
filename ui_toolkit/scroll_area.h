#pragma once
// A clipping viewport: one content node shown shifted by a scroll position,
// with a vertical and a horizontal lane along the right and bottom edges.
// Trackpad gestures scroll with a rubber-band overscroll and settle back;
// a mouse wheel scrolls step by step; dragging the vertical thumb and
// pressing a lane page the content. The lanes fade after five seconds
// without activity. Main thread only.
#include "ui_toolkit/fluent_node_base.h"
#include "ui_toolkit/orientation.h"

#include <chrono>

namespace kiv {

/// One lane of a scroll area; its only child is its thumb.
class scroller_lane : public node
{
public:
    scroller_lane(kiv::stage& stage, node* parent, kiv::orientation direction);
    ~scroller_lane() override;

    const kiv::orientation orientation;
    node* thumb;
};

class scroll_area : public fluent_node_base<scroll_area>
{
public:
    enum class scroll_state_t : int { idle = 0, gesture = 1, thumb_drag = 2, paging = 3, settling = 4 };
    enum class fade_state_t : int { shown = 0, fading_out = 1, hidden = 2, fading_in = 3 };

    scroll_area(kiv::stage& stage, node* parent);
    ~scroll_area() override;

    /// The content node (child 0); owners add their rows to it.
    node& content() const { return *children.at(0); }
    scroller_lane& vertical_lane() const;
    scroller_lane& horizontal_lane() const;

    /// Jumps to a position: no animation, no clamping.
    scroll_area& scroll_pos(const tpoint<double>& p);
    void set_bounds(const trect<double>& r) noexcept override;
    void on_update() override;
    void on_mouse_scroll(const event& e) override;
    void on_scroller_page(bool vertical, const event& e);
    void on_scroller_mouse_drag(bool vertical, const event& e);

    /// Vertical or horizontal scrolling on or off, with the lane and its thumb
    /// shown or hidden and made interactive or not.
    void enable_vertical(bool on);
    void enable_horizontal(bool on);
    /// Wakes the lanes up as activity does.
    void wake();

    bool scroll_vertical = true;
    bool scroll_horizontal = true;
    scroll_state_t scroll_state = scroll_state_t::idle;
    tpoint<double> position;
    tpoint<double> target;
    tpoint<double> gesture_delta;
    tpoint<double> drag_thumb_start;
    tpoint<double> drag_pointer_start;
    std::chrono::steady_clock::time_point last_activity = std::chrono::steady_clock::now();
    double animation_factor = 1.0;
    double fade_factor = 1.0;
    fade_state_t fade_state = fade_state_t::shown;
    bool capture_scroll = false;

private:
    /// The vertical thumb's height: the lane's share of the content, at least twice its corner radius.
    double thumb_height_() const;
    void lay_out_thumb_();
    void place_content_();
    void wheel_step_(const event& e);
    void set_lane_alpha_(double v);
};

} // namespace kiv
