#include "arrangement/panel/strip.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/glyphs.h"
#include "arrangement/panel/texts.h"
#include "arrangement/surface/surface_node.h"
#include "audio/channel_strip_processor.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "ui_toolkit/image_node.h"
#include "ui_toolkit/rotary_slider.h"
#include "ui_toolkit/slider_node.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"
#include "ui_toolkit/text_toggle_button.h"

#include <mutex>

namespace event_surface {

namespace {

using Strip = Audio::ChannelStripProcessor;

kiv::color darker(kiv::color c) { return kiv::scaled_luminosity(c, 2.0 / 3.0); }
kiv::color lighter(kiv::color c) { return kiv::hover_shade(c); }

kiv::color mean(kiv::color a, kiv::color b)
{
    const auto avg = [](int x, int y) { return std::uint32_t((x + y) / 2); };
    return kiv::color((avg(a.alpha(), b.alpha()) << 24) | (avg(a.red(), b.red()) << 16) | (avg(a.green(), b.green()) << 8)
                      | avg(a.blue(), b.blue()));
}

/// A round toggle with the strip's four looks; its lit face is HSB(hue, s, 0.8).
kiv::text_toggle_button& add_round_toggle(kiv::node& parent, kiv::color t, double saturation, const std::string& face,
                                          const std::string& font)
{
    auto& b = parent.add_child<kiv::text_toggle_button>();
    b.transform_mode = kiv::transform_mode::relative;
    b.fill_color = kiv::colors::transparent;
    const kiv::color lit = kiv::hsva(t.hue(), saturation, 0.8, 0xCC / 255.0);
    const kiv::color glyphs[4] = { kiv::colors::grey, mean(t, kiv::colors::grey), lighter(t), kiv::colors::black };
    for (int s = 0; s < 4; ++s)
    {
        auto& label = b.label(s);
        label.font(font);
        label.font_size = 25;
        label.text(face, false);
        label.alignment = 4;
        label.corner_radius = 16.25;
        label.color = glyphs[s];
        label.border_color = s == 3 ? kiv::colors::transparent : glyphs[s];
        label.border_width = s == 3 ? 0 : 1;
        label.fill_color = s == 3 ? lit : kiv::colors::transparent;
    }
    return b;
}

/// Shows `lit` on a toggle that is neither hovered nor pressed.
void show_lit(kiv::text_toggle_button& b, bool lit)
{
    if (b.state != 0 && b.state != 3)
        return;
    b.set_active_silently(lit);
    if ((b.state == 3) != lit)
        b.switch_to(lit ? 3 : 0);
}

bool someone_else_soloed(const Audio::Track& track)
{
    const auto* song = track.document();
    if (song == nullptr || track.solo.load())
        return false;
    auto& tracks = const_cast<Application::Document*>(song)->tracks;
    const std::lock_guard lock(tracks.mutex);
    for (const auto& t : tracks)
        if (t.get() != &track && t->solo.load())
            return true;
    return false;
}

} // namespace

track_mixer_node::track_mixer_node(kiv::stage& stage, kiv::node* parent, track_node& lane, Strip& strip)
    : fluent_node_base(stage, parent)
{
    Audio::Track& track = lane.track;
    const kiv::color t(track.color.load());
    colour = t;
    transform_mode = kiv::transform_mode::relative;
    fill_color = border_color = kiv::colors::transparent;
    const int type = track.trackType();

    // -- the fader --
    auto& fader = add_child<kiv::slider_node>(kiv::orientation::vertical);
    fader.transform_mode = kiv::transform_mode::relative;
    fader.set_bounds({ 62.5, 10, 65, 230 });
    fader.fill_color = t.with_alpha(0x13);
    fader.border_color = darker(t);
    fader.border_width = 0.5;
    fader.corner_radius = 20;
    fader.fill_bottom_color = t.with_alpha(0x13);
    fader.fill_top_color = t.with_alpha(0x80);
    fader.meter_low_color = t.with_alpha(0xB3);
    fader.meter_high_color = kiv::scaled_luminosity(kiv::colors::red, 1.075).with_alpha(0xE6);
    if (fader.handle_node != nullptr)
        fader.handle_node->fill_color = kiv::colors::white.with_alpha(0x66);
    fader.reset_value = float(unity_gain_value);
    fader.reset_alternate = 0.0f;
    fader.get_value = [&strip] { return double(strip.parameter(Strip::volumeParameter)); };
    fader.set_value = [this, &strip](double s) {
        stage_ptr->flash_message(volume_text(s), kiv::colors::vantor_blue);
        strip.setParameterValue(Strip::volumeParameter, float(s));
    };
    fader.get_meter = [&strip] { return level_on_gain_scale(strip.levelLeft.load(), strip.levelRight.load()); };
    fader.kiv::node::mouse_enter = [&fader, t](const kiv::event& e) {
        fader.border_color = t;
        fader.border_width = 1;
        e.handled = true;
    };
    fader.kiv::node::mouse_exit = [&fader, t](const kiv::event&) {
        fader.border_color = darker(t);
        fader.border_width = 0.5;
    };
    try
    {
        auto& chrome = fader.add_child<kiv::image_node>(stage.named_image("volume_slider_chrome"));
        chrome.transform_mode = kiv::transform_mode::relative;
        chrome.scale_mode = kiv::image_node::stretch;
        chrome.set_bounds({ -55, 0, 55, 250 });
        chrome.fill_color = kiv::hsva(t.hue(), 0.2, 0.5, 1.0);
        chrome.interactive_flag = false;
    }
    catch (const std::out_of_range&)
    {
        // A stage without the atlas (tests) draws the fader without its chrome.
    }

    // -- the pan knob --
    auto& pan = add_child<kiv::rotary_slider>();
    pan.transform_mode = kiv::transform_mode::relative;
    pan.set_bounds({ 155, 10, 50, 50 });
    pan.fill_color = t.with_alpha(0x4D);
    pan.border_color = darker(t);
    pan.border_width = 1;
    pan.origin = 0.5;
    pan.reset_value = pan.reset_alternate = 0.5;
    pan.get_value = [&strip] { return double(strip.parameter(Strip::panParameter)); };
    pan.set_value = [this, &strip](double p) {
        stage_ptr->flash_message(pan_text(p), kiv::colors::vantor_blue);
        strip.setParameterValue(Strip::panParameter, float(p));
    };
    pan.get_secondary = [&strip] { return balance_indicator(strip.levelLeft.load(), strip.levelRight.load()); };
    pan.value = pan.get_value();
    pan.mouse_enter = [this, &pan, t](const kiv::event& e) {
        pan.border_color = t;
        pan.border_width = 1.0 / stage_ptr->backing_scale_factor();
        e.handled = true;
    };
    pan.mouse_exit = [&pan](const kiv::event&) { pan.border_width = 0; };
    if (type == Audio::Track::midi)
    {
        pan.visible = false;
        pan.interactive_flag = false;
    }

    // -- the buttons --
    auto& column = add_child<kiv::node>();
    column.transform_mode = kiv::transform_mode::relative;
    column.fill_color = kiv::colors::transparent;
    column.set_bounds({ 163.75, 70, 32.5, 170 });
    const auto place = [](kiv::node& n, int i) {
        n.transform_mode = kiv::transform_mode::relative;
        n.set_bounds({ 0, 42.5 * i, 32.5, 32.5 });
    };
    track_node* l = &lane;

    auto& power = add_round_toggle(column, t, 0.2, glyph::text(glyph::power), "Material Icons Regular");
    place(power, 0);
    show_lit(power, true);
    power.visible = power.interactive_flag = type <= Audio::Track::midi;
    power.kiv::node::update = [&power, &strip](kiv::node&) { show_lit(power, strip.parameter(Strip::power) == 1.0f); };
    power.on_toggle = [l](bool) { l->toggle_power(); };

    auto& solo = add_round_toggle(column, t, 0.1, "S", "Ubuntu Bold");
    place(solo, 1);
    solo.kiv::node::update = [&solo, &track](kiv::node&) { show_lit(solo, track.solo.load()); };
    solo.on_toggle = [l](bool) { l->toggle_solo(); };
    solo.on_right_click = [l] {
        if (auto* v = l->view())
            v->unsolo_all();
    };

    auto& holder = column.add_child<kiv::node>();
    holder.fill_color = kiv::colors::transparent;
    place(holder, 2);
    auto& audition = add_round_toggle(holder, t, 0.1, glyph::text(glyph::speaker), "Material Icons Regular");
    show_lit(audition, true);
    auto& speaker = holder.add_child<kiv::text_node>();
    speaker.font("Material Icons Regular");
    speaker.font_size = 25;
    speaker.text(glyph::text(glyph::speaker), false);
    speaker.alignment = 4;
    speaker.fill_color = kiv::colors::transparent;
    speaker.transform_mode = kiv::transform_mode::relative;
    holder.bounds_changed = [&audition, &speaker](kiv::node& h) {
        audition.set_bounds({ 0, 0, h.stored_bounds.w, h.stored_bounds.h });
        speaker.set_bounds({ 6, 0, h.stored_bounds.w, h.stored_bounds.h });
    };
    holder.set_bounds(holder.stored_bounds);
    const auto swallow = [](const kiv::event& e) { e.handled = true; };
    holder.mouse_click = holder.mouse_drag = holder.mouse_down = holder.mouse_up = holder.mouse_scroll = swallow;
    holder.update = [&audition, &speaker, &strip, &track, t, type](kiv::node&) {
        const bool powered = strip.parameter(Strip::power) == 1.0f;
        if (track.derived() || track.hoverAudition)
        {
            audition.visible = audition.interactive_flag = false;
            speaker.visible = true;
            speaker.color = powered && track.deep_hover() ? t : kiv::colors::grey;
            return;
        }
        audition.visible = audition.interactive_flag = type != Audio::Track::command && type != Audio::Track::control;
        speaker.visible = speaker.interactive_flag = false;
        const auto* processor = track.processor();
        const bool auditioned = processor != nullptr && !someone_else_soloed(track)
                                && processor->audition.load();
        show_lit(audition, powered && auditioned);
    };
    audition.on_toggle = [&track, l](bool) {
        if (!someone_else_soloed(track))
            if (auto* processor = track.processor())
                processor->audition.store(!processor->audition.load());
        if (auto* v = l->view())
            v->surface().edit_mode(surface_node::EditMode(3));
    };

    auto& options = column.add_child<kiv::text_button>();
    place(options, 3);
    options.icon(kiv::icon { glyph::menu });
    options.font_size = 32;
    options.corner_radius = 3;
    options.border_width = 0;
    options.fill_colors(kiv::colors::transparent, kiv::colors::transparent, kiv::colors::transparent);
    options.border_colors(kiv::colors::transparent, kiv::colors::transparent, kiv::colors::transparent);
    options.text_colors(kiv::colors::grey, mean(t, kiv::colors::grey), lighter(t));
    options.text_by_state[kiv::text_button::active] = darker(kiv::colors::grey);
    options.apply_look(kiv::text_button::normal);
    options.on_click = [l, &options] {
        const auto r = options.local_to_global(options.bounds());
        l->popup_options_menu({ std::min(r.x, r.x + r.w), std::min(r.y, r.y + r.h) });
    };
}

track_mixer_node::~track_mixer_node() = default;

} // namespace event_surface
