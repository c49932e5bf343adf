#pragma once
// The linear slider. It owns no value: it reads and writes the owner's value
// through get_value and set_value. Horizontal sliders show a bar growing
// from the left; vertical ones a gradient capsule with an optional level
// meter, tick hatching and a handle. Main thread only.
#include "ui_toolkit/fluent_node_base.h"
#include "ui_toolkit/orientation.h"

#include <functional>

namespace kiv {

class slider_node : public fluent_node_base<slider_node>
{
public:
    slider_node(kiv::stage& stage, node* parent, kiv::orientation direction);
    ~slider_node() override;

    void on_mouse_down(const event& e) override;
    void on_mouse_up(const event& e) override;
    void on_mouse_click(const event& e) override;
    void on_mouse_drag(const event& e) override;
    /// Trackpad gestures move the value between their began and ended phases; a
    /// mouse wheel step (no gesture under way) moves it once.
    void on_mouse_scroll(const event& e) override;

    const kiv::orientation orientation;
    node* fill_node;
    node* meter_node;
    node* handle_node;
    std::function<double()> get_value;
    std::function<void(double)> set_value;
    std::function<double()> get_meter;
    float min = 0.0f;
    float reset_value = 1.0f;
    float reset_alternate = 0.0f;
    float max = 1.0f;
    bool scrolling = false;
    kiv::color fill_bottom_color;
    kiv::color fill_top_color;
    kiv::color meter_low_color;
    kiv::color meter_high_color;

private:
    struct geometry;
    geometry measure_() const;
    void write_(double value);
    void fit_bar_(node& child) const;
    render::pass_list value_passes_(dyn_arena& arena) const;
    render::pass_list meter_passes_(dyn_arena& arena) const;
    render::pass_list handle_passes_(dyn_arena& arena) const;
};

} // namespace kiv
