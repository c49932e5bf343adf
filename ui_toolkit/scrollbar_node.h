#pragma once
// A stand-alone scrollbar for content that its owner scrolls itself: the
// owner places the thumb with scroll(position, size) as fractions of the bar
// and hears of drags through the scroll callback and of presses beside the
// thumb through the page callback. Main thread only.
#include "ui_toolkit/fluent_node_base.h"
#include "ui_toolkit/orientation.h"

#include <functional>

namespace kiv {

class scrollbar_node;

namespace detail {

/// The scrollbar's thumb.
class scrollbar_gripper : public fluent_node_base<scrollbar_gripper>
{
public:
    scrollbar_gripper(kiv::stage& stage, node* parent);
    ~scrollbar_gripper() override;

    void on_mouse_down(const event& e) override;
    void on_mouse_up(const event& e) override;
    void on_mouse_drag(const event& e) override;
    void on_hover_enter(const event& e) override;
    void on_hover_exit(const event& e) override;

    /// The pointer's position relative to the gripper's origin when the drag began.
    tpoint<double> grab_offset;

private:
    scrollbar_node& bar_() const;
};

} // namespace detail

class scrollbar_node : public fluent_node_base<scrollbar_node>
{
public:
    scrollbar_node(kiv::stage& stage, node* parent);
    ~scrollbar_node() override;

    /// Places the gripper; calls no callback.
    scrollbar_node& scroll(double thumb_position, double thumb_size);
    /// Installs the callback that hears of thumb drags.
    scrollbar_node& scroll(std::function<void(double, double)> callback);

    void on_mouse_down(const event& e) override;
    void on_mouse_click(const event& e) override;
    void on_hover_enter(const event& e) override;
    void on_hover_exit(const event& e) override;

    bool dragging = false;
    double position = 0.0;
    double size = 1.0;
    detail::scrollbar_gripper* gripper;
    kiv::orientation orientation = kiv::orientation::horizontal;
    std::function<void(double, double)> scroll_callback;
    std::function<void(int)> page_callback;

    /// The gripper's border at rest: vantor blue darkened once.
    static kiv::color gripper_border();

private:
    double device_pixel_() const;
};

} // namespace kiv
