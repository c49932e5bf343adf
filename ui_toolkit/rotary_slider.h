#pragma once
// The knob: a 270-degree arc with its gap at the bottom, showing a value as
// a band from an origin, optionally a second value as a green-to-red band,
// and a tick at the origin. It polls the owner's getter and writes through
// the owner's setter. Main thread only.
#include "ui_toolkit/node.h"

#include <chrono>
#include <functional>

namespace kiv {

class rotary_slider : public node
{
public:
    rotary_slider(kiv::stage& stage, node* parent);
    ~rotary_slider() override;

    /// Refreshes the shown value from get_value at most every 0.2 s, not while the
    /// user drags or scrolls.
    void on_update() override;
    void on_mouse_down(const event& e) override;
    void on_mouse_drag(const event& e) override;
    void on_mouse_scroll(const event& e) override;
    /// One triangles pass with every layer of the knob.
    using node::render_passes;
    render::pass_list render_passes(dyn_arena& arena) const override;

    std::function<double()> get_value;
    std::function<void(double)> set_value;
    std::function<double()> get_secondary;
    double value = 0.0;
    double drag_start_value = 0.0;
    double drag_start_y = 0.0;
    double min = 0.0;
    double reset_alternate = 0.0;
    double reset_value = 1.0;
    double origin = 0.0;
    double max = 1.0;
    double scroll_divisor = 1500.0;
    double drag_divisor = 200.0;
    bool scrolling = false;
    bool interacting = false;
    std::chrono::steady_clock::time_point last_refresh = std::chrono::steady_clock::now();

private:
    void show_(double v);
};

} // namespace kiv
