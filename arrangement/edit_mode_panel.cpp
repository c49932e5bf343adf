#include "arrangement/edit_mode_panel.h"

#include "application/document.h"
#include "arrangement/panel_look.h"
#include "arrangement/surface/surface_node.h"
#include "audio/transport.h"
#include "ui_toolkit/flow_layout.h"
#include "ui_toolkit/image_button.h"
#include "ui_toolkit/stage.h"

#include <array>

namespace event_surface {

namespace {

constexpr std::array<const char*, 4> tool_images { "arrow", "redpen", "greenpen", "zoom" };

} // namespace

kiv::trect<double> edit_mode_panel_bounds(kiv::tsize<double> content)
{
    return { content.w - 71, (content.h - 290) / 2, 65, 290 };
}

kiv::trect<double> tool_strip_bounds(kiv::tsize<double> content)
{
    return { content.w - 66, (content.h - 290) / 2 + 15, 55, 260 };
}

int edit_mode_of_tool(int position)
{
    return position >= 1 && position <= 3 ? position - 1 : surface_node::select;
}

void tool_clicked(surface_node& surface, int position)
{
    const auto mode = static_cast<surface_node::EditMode>(edit_mode_of_tool(position));
    surface.pin_edit_mode(mode);
    surface.edit_mode(mode);
    auto* strip = surface.tool_strip();
    if (strip == nullptr)
        return;
    for (int i = 0; i < static_cast<int>(strip->children.size()); ++i)
        if (i != position)
            if (auto* button = dynamic_cast<kiv::image_toggle_button*>(strip->children[std::size_t(i)].get()))
                panel_look::set_quietly(*button, false);
}

void create_edit_mode_panel(kiv::node& view, surface_node& surface)
{
    auto& panel = view.add_child<kiv::node>();
    panel_look::make_panel(panel);
    panel.bounds([](kiv::node& n) { return edit_mode_panel_bounds(n.stage_ptr->window_content_size()); });

    auto& strip = panel.add_child<kiv::flow_layout>();
    strip.orientation = kiv::flow_layout::direction::vertical;
    strip.padding = 10;
    strip.bounds([](kiv::node& n) { return tool_strip_bounds(n.stage_ptr->window_content_size()); });
    static_cast<kiv::node&>(strip).update = [&surface](kiv::node& n) {
        n.visible = surface.document().transport->state.load() != Audio::TransportState::Recording;
    };
    surface.tool_strip(strip);

    auto& stage = *view.stage_ptr;
    for (int i = 0; i < 4; ++i)
    {
        const std::string name = tool_images[std::size_t(i)];
        auto& button = strip.add_child<kiv::image_toggle_button>(
            stage.named_image(name), stage.named_image(name + "-hover"), stage.named_image(name + "-pressed"),
            stage.named_image(name + "-active"));
        button.min_size = button.max_size = button.preferred_size = kiv::tsize<double> { 55, 55 };
        if (i == 0)
            button.active(true);
        button.on_toggle = [&surface, i](bool) { tool_clicked(surface, i); };
    }
}

} // namespace event_surface
