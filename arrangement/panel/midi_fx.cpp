// The MIDI effects section of instrument and midi tracks: the looper's
// quantise note value and amount, and the note repeat's note value and swing,
// each a note-value button (with its popup grid) and a knob. The controls are
// views of the track processor's parameters and follow changes from elsewhere.
#include "arrangement/panel/note_values.h"
#include "arrangement/panel/section.h"
#include "arrangement/panel/texts.h"
#include "arrangement/panel/track_panel_body.h"
#include "audio/automation_track_processor.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "ui_toolkit/rotary_slider.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_button.h"

#include <chrono>

namespace event_surface {

namespace {

/// How long after building the buttons start following the parameters.
constexpr std::chrono::milliseconds follow_after { 200 };

struct group_spec
{
    double x;
    int note_parameter;
    int amount_parameter;
    std::string (*text)(double);
};

} // namespace

void track_panel::impl_t::make_midi_fx_section()
{
    auto* processor = track->processor();
    if (processor == nullptr)
        return;
    const kiv::color c(track->color.load());
    auto& section = content().add_child<labeled_section>(midi_fx_section_title, c);
    section.hide_add_button();
    const auto built = std::chrono::steady_clock::now();

    for (const group_spec g : { group_spec { 2, 0, 1, quantize_amount_text }, group_spec { 103.5, 2, 3, swing_text } })
    {
        auto& group = section.inner->add_child<kiv::node>();
        group.transform_mode = kiv::transform_mode::relative;
        group.fill_color = kiv::colors::transparent;
        group.set_bounds({ g.x, 0, 108.5, 35 });

        auto& button = group.add_child<kiv::text_button>();
        button.transform_mode = kiv::transform_mode::relative;
        button.set_bounds({ 3, (35 - 35) / 2.0 + 7, 44.75, 35 });
        button.font_size = 12;
        button.corner_radius = 10;
        button.border_width = 0.5;
        button.fill_colors(kiv::colors::transparent, kiv::colors::transparent, c);
        button.border_colors(kiv::colors::transparent, c, c);
        button.text_colors(c, c, kiv::colors::black);
        button.apply_look(kiv::text_button::normal);
        const auto read_note = [processor, p = g.note_parameter] {
            return note_value_of_parameter(Audio::get_parameter(*processor, p)).text();
        };
        button.label = read_note();
        button.kiv::node::update = [read_note, built](kiv::node& n) {
            if (std::chrono::steady_clock::now() - built <= follow_after)
                return;
            auto& b = static_cast<kiv::text_button&>(n);
            const std::string text = read_note();
            if (b.label != text)
            {
                b.label = text;
                b.glyphs.clear();
            }
        };
        button.on_click = [this, &button, processor, c, p = g.note_parameter] {
            const auto r = button.local_to_global(button.bounds());
            make_note_value_panel(*stage_ptr, { std::min(r.x, r.x + r.w), std::max(r.y, r.y + r.h) }, c,
                                  [processor, p, &button](const Score::MetricValue& v) {
                                      Audio::set_parameter(*processor, p, v.toAutomationValue());
                                      button.label = v.text();
                                      button.glyphs.clear();
                                  });
        };

        auto& knob = group.add_child<kiv::rotary_slider>();
        knob.transform_mode = kiv::transform_mode::relative;
        knob.set_bounds({ 52.75, 2, 46.75, 46.75 });
        knob.fill_color = c.with_alpha(0x4d);
        knob.border_color = c;
        knob.border_width = 0;
        knob.get_value = [processor, p = g.amount_parameter] { return double(Audio::get_parameter(*processor, p)); };
        knob.set_value = [this, processor, p = g.amount_parameter, text = g.text](double v) {
            stage_ptr->flash_message(text(v), kiv::colors::vantor_blue);
            Audio::set_parameter(*processor, p, float(v));
        };
        knob.value = knob.get_value();
        knob.mouse_enter = [this, &knob, c](const kiv::event& e) {
            knob.border_color = c;
            knob.border_width = 1.0 / stage_ptr->backing_scale_factor();
            e.handled = true;
        };
        knob.mouse_exit = [&knob](const kiv::event&) { knob.border_width = 0; };
    }
    midi_fx_section = &section;
}

} // namespace event_surface
