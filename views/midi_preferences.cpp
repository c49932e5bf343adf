#include "views/midi_preferences.h"

#include "ui_toolkit/stage.h"
#include "views/section.h"
#include "views/terminals.h"
#include "views/view_colors.h"

#include <algorithm>

namespace views {

midi_preferences::midi_preferences(kiv::stage& stage, kiv::node* parent) : kiv::vbox(stage, parent)
{
    gap = 10;
    transform_mode = kiv::transform_mode::relative;
    input_body = &add<section>({ 0, 0 }, "Input").body();
    input_terminals = &input_body->add<terminals_t>({ 400, 25 }, false, true);
    output_body = &add<section>({ 0, 0 }, "Output").body();
    output_terminals = &output_body->add<terminals_t>({ 400, 25 }, false, false);
    for (auto* terminals : { input_terminals, output_terminals })
    {
        auto& list = *terminals->list;
        list.border_width = 1;
        list.border_color = tc;
        list.corner_radius = 5;
        terminals->refresh();
    }
    input_body->lay_out();
    output_body->lay_out();
    lay_out();
    resize_connection.disconnect();
    resize_connection = stage.resize_signal.connect([this] { fit_to_window_(); });
    fit_to_window_();
}

midi_preferences::~midi_preferences()
{
    resize_connection.disconnect();
}

void midi_preferences::fit_to_window_()
{
    const auto window = stage_ptr->window_content_size();
    const double width = window.w - 615;
    const double height = std::max(100.0, (window.h - 250) / 2);
    for (auto* list : { input_terminals, output_terminals })
    {
        const auto b = list->bounds();
        list->set_bounds({ b.x, b.y, width, height });
    }
    input_body->lay_out();
    output_body->lay_out();
    lay_out();
}

} // namespace views
