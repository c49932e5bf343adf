#include "arrangement/panel_look.h"

#include "ui_toolkit/image_button.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/stage.h"

#include <algorithm>
#include <utility>

namespace event_surface::panel_look {

namespace {

constexpr kiv::color base { 0xffb3d2fdu };

kiv::color derived(double saturation, double brightness, double alpha)
{
    return kiv::hsva(base.hue(), saturation * base.saturation(), std::min(brightness * base.value(), 1.0), alpha);
}

} // namespace

kiv::color frame() { return derived(0.8, 0.5, 0xb3 / 255.0); }
kiv::color knob() { return derived(1.0, 1.0, 0x19 / 255.0); }
kiv::color knob_hover() { return derived(1.0, 1.0, 0x26 / 255.0); }
kiv::color selection() { return derived(0.8, 1.3, 0x4c / 255.0); }
kiv::color highlight() { return derived(0.8, 1.3, 0xb3 / 255.0); }

double device_pixel(const kiv::stage& stage)
{
    const double scale = stage.backing_scale_factor();
    return scale > 0 ? 1.0 / scale : 1.0;
}

void make_panel(kiv::node& n)
{
    n.z_index(panel_z);
    n.fill_color = panel_fill;
    n.corner_radius = panel_corner_radius;
}

void set_quietly(kiv::image_toggle_button& toggle, bool on)
{
    auto handler = std::exchange(toggle.on_toggle, nullptr);
    toggle.active(on);
    toggle.on_toggle = std::move(handler);
}

} // namespace event_surface::panel_look
