#include "arrangement/modal_progress_overlay.h"

#include "arrangement/panel_look.h"
#include "ui_toolkit/progress_bar.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_node.h"

namespace event_surface {

progress_overlay_bounds_t progress_overlay_bounds(kiv::tsize<double> content)
{
    const double cx = content.w / 2, y = 0.4 * content.h;
    return { { 0, 0, content.w, content.h },
             { cx - 155, y - 40, 310, 80 },
             { cx - 115, y - 18, 230, 16 },
             { cx - 115, y + 8, 230, 16 } };
}

kiv::progress_bar& create_modal_progress_bar(kiv::node& root, const std::string& label)
{
    const double pixel = panel_look::device_pixel(*root.stage_ptr);
    auto& overlay = root.add_child<kiv::node>();
    overlay.z_index(modal_progress_z);
    overlay.fill_color = kiv::color(0x80000000u);
    // The overlay takes every press, so nothing under it can be used meanwhile.
    overlay.mouse_down = [](const kiv::event& e) { e.handled = true; };

    auto& box = overlay.add_child<kiv::node>();
    box.fill_color = kiv::color(0x80000000u);
    box.border_color = kiv::colors::vantor_blue;
    box.border_width = pixel;
    box.corner_radius = 40;

    auto& bar = box.add_child<kiv::progress_bar>();
    bar.fill_color = kiv::colors::black;
    bar.border_color = kiv::colors::vantor_blue;
    bar.border_width = pixel;
    bar.corner_radius = 8;
    if (bar.fill != nullptr)
        bar.fill->fill_color = kiv::colors::vantor_blue;
    bar.fade_root = &overlay;

    auto& text = box.add_child<kiv::text_node>();
    text.alignment = 4;
    text.color = kiv::colors::vantor_blue;
    text.size(14);
    text.text(label, false);

    const auto layout = [&overlay, &box, &bar, &text] {
        const auto b = progress_overlay_bounds(overlay.stage_ptr->window_content_size());
        overlay.set_bounds(b.overlay);
        box.set_bounds(b.box);
        bar.set_bounds(b.bar);
        text.set_bounds(b.label);
    };
    box.update = [layout](kiv::node&) { layout(); };
    layout();
    return bar;
}

} // namespace event_surface
