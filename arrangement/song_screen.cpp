// The eleven children of the song screen, in the order other code finds
// them by, and the bounds of the view, the logo, the surface and the two
// scroll bars.
#include "arrangement/add_track_button.h"
#include "arrangement/arrangement_background.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/edit_mode_panel.h"
#include "arrangement/play_head_overlay.h"
#include "arrangement/song_screen.h"
#include "arrangement/surface/surface_node.h"
#include "arrangement/transport_panel.h"
#include "ui_toolkit/image_node.h"
#include "ui_toolkit/scrollbar_node.h"
#include "ui_toolkit/stage.h"

#include <algorithm>

namespace event_surface {

namespace {

/// A plain node that only draws, never hit.
kiv::node& add_layer(kiv::node& view)
{
    auto& layer = view.add_child<kiv::node>();
    layer.interactive_flag = false;
    return layer;
}

kiv::tsize<double> content_size(const kiv::node& n)
{
    return n.stage_ptr != nullptr ? n.stage_ptr->window_content_size() : kiv::tsize<double> {};
}

} // namespace

kiv::trect<double> logo_bounds(kiv::tsize<double> content, kiv::tsize<double> imagePixels)
{
    const double w = imagePixels.w / 2, h = imagePixels.h / 2;
    return { content.w - 12 - w, content.h - 10 - h, w, h };
}

scroller_bounds_t scroller_bounds(kiv::tsize<double> content)
{
    const double cw = std::max(content.w - 341, 0.0);
    const double ch = std::max(content.h - 145, 0.0);
    return { { 245, 51.5 + ch, cw, 12 }, { cw + 251.5, 25, 12, ch + 26 } };
}

void arrangement_view::compose_screen_()
{
    add_layer(*this).render_passes([this](kiv::dyn_arena& arena) {
        return background::gpu_render_background(*this, arena);
    });

    auto& logo = add_child<kiv::image_node>(stage_ptr->named_image("vyr2logo"));
    logo.scale_mode = kiv::image_node::stretch;
    logo.bounds([](kiv::node& n) {
        // The sprite's size in the atlas, drawn at half of it.
        const auto size = static_cast<kiv::image_node&>(n).picture().size();
        return logo_bounds(content_size(n), { double(size.w), double(size.h) });
    });

    add_layer(*this).render_passes([this](kiv::dyn_arena& arena) {
        return background::gpu_render_bar_numbers(*this, arena);
    });
    add_child_node(std::make_shared<surface_node>(*stage_ptr, this, *document_));
    add_layer(*this).render_passes([this](kiv::dyn_arena& arena) { return gpu_render_play_head(*this, arena); });

    auto& horizontal = add_child<kiv::scrollbar_node>();
    auto& vertical = add_child<kiv::scrollbar_node>();
    surface().scrollers(horizontal, vertical);

    create_edit_mode_panel(*this, surface());
    create_transport_panel(*this, surface(), *this);
    surface().createTransportUIs(*children.back());
    create_add_track_button(*this, surface());
    add_child<kiv::node>().z_index(13000);
}

void arrangement_view::install_bounds_()
{
    bounds([](kiv::node& view) {
        const auto size = content_size(view);
        return kiv::trect<double> { 0, 0, size.w, size.h };
    });
    surface().bounds([](kiv::node& n) {
        auto& surface = static_cast<surface_node&>(n);
        const auto size = content_size(n);
        if (size.w > 0 && size.h > 0)
        {
            surface.update_grid();
            surface.adjustSurfaceHeightToFitAllTracksIfNecessary();
            const auto bars = scroller_bounds(content_size(n));
            surface.place_scrollers(bars.horizontal, bars.vertical);
        }
        return kiv::trect<double> { 0, 0, size.w, size.h };
    });
}

} // namespace event_surface
