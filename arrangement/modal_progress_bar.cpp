#include "arrangement/modal_progress_bar.h"

#include "ui_toolkit/progress_bar.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"
#include "ui_toolkit/text_node.h"

namespace event_surface {

namespace {

const kiv::color shade = kiv::colors::black.with_alpha(0x80);

kiv::tsize<double> content_of(const kiv::node& n)
{
    return n.stage_ptr != nullptr ? n.stage_ptr->impl->window_content_size() : kiv::tsize<double> {};
}

} // namespace

kiv::progress_bar& create_modal_progress_bar(kiv::node& parent, const std::string& message)
{
    auto& cover = parent.add_child<kiv::node>();
    cover.z_index(modal_progress_z);
    cover.fill_color = shade;
    cover.transform_mode = kiv::transform_mode::absolute;
    // The cover takes every press, so nothing under it can be used meanwhile.
    cover.mouse_down = [](const kiv::event& e) { e.handled = true; };
    cover.bounds([](kiv::node& n) {
        const auto size = content_of(n);
        return kiv::trect<double> { 0, 0, size.w, size.h };
    });
    const double pixel = cover.stage_ptr != nullptr ? 1.0 / cover.stage_ptr->impl->backing_scale_factor() : 1.0;

    auto& box = cover.add_child<kiv::node>();
    box.fill_color = shade;
    box.border_color = kiv::colors::vantor_blue;
    box.border_width = pixel;
    box.corner_radius = 40;
    box.transform_mode = kiv::transform_mode::absolute;
    box.bounds([](kiv::node& n) {
        const auto size = content_of(n);
        return kiv::trect<double> { size.w / 2 - 155, 0.4 * size.h - 40, 310, 80 };
    });

    auto& bar = box.add_child<kiv::progress_bar>();
    bar.fill_color = kiv::colors::black;
    bar.border_color = kiv::colors::vantor_blue;
    bar.border_width = pixel;
    bar.corner_radius = 8;
    bar.fill->fill_color = kiv::colors::vantor_blue;
    bar.fade_root = &cover;
    bar.transform_mode = kiv::transform_mode::absolute;
    bar.fill->transform_mode = kiv::transform_mode::absolute;
    bar.bounds([](kiv::node& n) {
        const auto size = content_of(n);
        return kiv::trect<double> { size.w / 2 - 115, 0.4 * size.h - 18, 230, 16 };
    });

    auto& text = box.add_child<kiv::text_node>();
    text.text(message, false);
    text.size(14);
    text.color = kiv::colors::vantor_blue;
    text.transform_mode = kiv::transform_mode::absolute;
    text.bounds([](kiv::node& n) {
        const auto size = content_of(n);
        return kiv::trect<double> { size.w / 2 - 115, 0.4 * size.h - 18 + 16 + 10, 230, 16 };
    });
    return bar;
}

} // namespace event_surface
