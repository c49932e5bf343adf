// Re-tinting a track header's images after its track's colour changed.
#include "arrangement/lanes/track_leader.h"

#include "arrangement/lanes/track_node.h"
#include "audio/track.h"
#include "ui_toolkit/image_button.h"
#include "ui_toolkit/image_node.h"
#include "ui_toolkit/stage.h"

namespace event_surface {

namespace {

void tint_toggle(kiv::stage& stage, kiv::image_toggle_button& toggle, const std::string& stem, kiv::color tint)
{
    // The hover picture is the "-pressed" sprite and the pressed picture the "-hover" one.
    toggle.normal_image(tinted_image(stage, stem + "-inactive", tint))
        .hover_image(tinted_image(stage, stem + "-pressed", tint))
        .pressed_image(tinted_image(stage, stem + "-hover", tint))
        .active_image(tinted_image(stage, stem + "-active", tint));
}

} // namespace

void track_leader::on_color_changed()
{
    kiv::stage& stage = *stage_ptr;
    const auto tint = header_tint(kiv::color(lane->track.color.load()).hue());
    tint_toggle(stage, *power_button, "track-onoff", tint);
    tint_toggle(stage, *solo_button, "track-solo", tint);
    tint_toggle(stage, *audition_button, "track-audition", tint);
    options_button->normal_image(tinted_image(stage, "track-menu-normal", tint))
        .hover_image(tinted_image(stage, "track-menu-hover", tint))
        .pressed_image(tinted_image(stage, "track-menu-normal", tint));
    type_icon->image(tinted_image(stage, "track-type-icon-" + track_type_word(lane->track.trackType()), tint));
    hover_audition_off_image->image(tinted_image(stage, "track-hoveraudition-off", tint));
    hover_audition_on_image->image(tinted_image(stage, "track-hoveraudition-on", tint));
}

} // namespace event_surface
