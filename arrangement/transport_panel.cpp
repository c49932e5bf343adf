#include "arrangement/transport_panel.h"

#include "application/document.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel_look.h"
#include "arrangement/song_length.h"
#include "arrangement/surface/surface_node.h"
#include "audio/context.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "audio/transport.h"
#include "ui_toolkit/gl_renderer.h"
#include "ui_toolkit/image_button.h"
#include "ui_toolkit/render_inplace.h"
#include "ui_toolkit/rotary_slider.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace event_surface {

namespace {

constexpr double min_tempo = 60;
constexpr double max_tempo = 230;

Audio::Transport& transport_of(surface_node& surface)
{
    return *surface.document().transport;
}

void post(surface_node& surface, Audio::TransportCommand kind)
{
    // The ring holds far more commands than a user can give in one block; a
    // full ring means no audio thread drains it, and nothing would play anyway.
    (void)transport_of(surface).postCommand(kind);
}

void flash(surface_node& surface, const std::string& text)
{
    surface.stage_ptr->flash_message(text, kiv::colors::vantor_blue);
}

kiv::image image(const kiv::node& n, const char* name)
{
    return n.stage_ptr->named_image(name);
}

/// A field of the panel: framed, in the panel's text colour, editable with the given characters.
kiv::text_node& add_field(kiv::node& panel, const std::string& allowed)
{
    auto& field = panel.add_child<kiv::text_node>();
    field.transform_mode = kiv::transform_mode::relative;
    field.border_color = panel_look::frame();
    field.border_width = panel_look::device_pixel(*panel.stage_ptr);
    field.fill_color = kiv::colors::transparent;
    field.corner_radius = 3;
    field.color = panel_look::text;
    field.alignment = 4;
    field.editable = true;
    field.restrict_input = true;
    field.allowed_chars = allowed;
    field.selection_color = panel_look::selection();
    static_cast<kiv::node&>(field).mouse_enter = [&field](const kiv::event& e) {
        field.border_color = panel_look::highlight();
        field.color = panel_look::highlight();
        e.handled = true;
    };
    static_cast<kiv::node&>(field).mouse_exit = [&field](const kiv::event& e) {
        field.border_color = panel_look::frame();
        field.color = panel_look::text;
        e.handled = true;
    };
    return field;
}

template <class Widget>
Widget& place(Widget& widget, kiv::trect<double> relative)
{
    widget.transform_mode = kiv::transform_mode::relative;
    widget.set_bounds(relative);
    return widget;
}

std::string fixed_percent(const char* label, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%2.0f%%", label, value);
    return text;
}

} // namespace

kiv::trect<double> transport_panel_bounds(kiv::tsize<double> content)
{
    const float x = std::round(static_cast<float>((content.w - 341) / 2 - 150) + 193.0f);
    const float y = std::round(static_cast<float>(content.h - 120 + 49.5)) - 5.0f;
    return { x, y, 495, 65 };
}

namespace transport {

int typed_tempo(const std::string& text, int current)
{
    std::istringstream in(text);
    long value = 0;
    if (!(in >> value))
        value = current;
    return static_cast<int>(std::clamp<long>(value, long(min_tempo), long(max_tempo)));
}

void set_recording_locks(surface_node& surface, bool recording)
{
    const auto& ui = surface.transport_ui();
    for (kiv::node* widget : std::initializer_list<kiv::node*> { ui.rewind, ui.song_length, ui.tempo_control,
                                                                 ui.tempo_field })
        if (widget != nullptr)
            widget->interactive_flag = !recording;
}

namespace {

/// What ending a recording gives back: the add-track button and the locked widgets.
void release_recording_ui(surface_node& surface)
{
    if (auto* add = surface.add_track_button())
    {
        add->visible = true;
        add->interactive_flag = true;
    }
    set_recording_locks(surface, false);
}

} // namespace

void play_changed(surface_node& surface, bool on)
{
    auto& transport = transport_of(surface);
    if (on)
    {
        surface.show_play_head(true);
        (void)transport.positionBeats(surface.caret_beat());
        surface.scroll_to_follow_caret(surface_node::both);
        if (transport.state.load() != Audio::TransportState::Playing)
            post(surface, Audio::TransportCommand::Play);
        return;
    }
    if (transport.state.load() == Audio::TransportState::Recording)
    {
        if (auto* record = surface.transport_ui().record)
            panel_look::set_quietly(*record, false);
        release_recording_ui(surface);
    }
    post(surface, Audio::TransportCommand::Stop);
    surface.show_play_head(false);
}

void record_changed(surface_node& surface, bool on)
{
    auto& transport = transport_of(surface);
    const auto state = transport.state.load();
    surface.edit_mode(surface_node::select);
    if (on)
    {
        if (state == Audio::TransportState::Stopped)
        {
            surface.show_play_head(true);
            surface.scroll_to_follow_caret(surface_node::both);
            // 256 samples of pre-roll, so that the first note at the caret is caught whole.
            const double preRoll = 256 * transport.bpm.load() / (60 * Audio::Transport::defSampleRate.load());
            (void)transport.positionBeats(surface.caret_beat() - preRoll);
            if (auto* play = surface.transport_ui().play)
                panel_look::set_quietly(*play, true);
        }
        if (state != Audio::TransportState::Recording)
        {
            transport.panic.exchange(0);
            post(surface, Audio::TransportCommand::Record);
            surface.stage_ptr->perform_undo_action("Record", [] {}, [] {}, true);
        }
        surface.show_play_head(true);
    }
    else if (state != Audio::TransportState::Playing)
        post(surface, Audio::TransportCommand::Play);
    set_recording_locks(surface, on);
}

void kill(surface_node& surface)
{
    for (auto* lane : surface.lanes())
        if (auto* processor = lane->track.processor())
            processor->silenceNextBlock.store(true);
    const auto state = transport_of(surface).state.load();
    if (state == Audio::TransportState::Playing || state == Audio::TransportState::Recording)
    {
        if (auto* record = surface.transport_ui().record)
            panel_look::set_quietly(*record, false);
        if (auto* play = surface.transport_ui().play)
            panel_look::set_quietly(*play, false);
        release_recording_ui(surface);
    }
    post(surface, Audio::TransportCommand::Stop);
    flash(surface, "Silenced all MIDI notes");
    surface.show_play_head(false);
}

void metronome_changed(surface_node& surface, bool on)
{
    transport_of(surface).visualMetronome.store(on);
    flash(surface, on ? "Visual metronome on" : "Visual metronome off");
}

void tempo_from_control(surface_node& surface, double value)
{
    const int tempo = static_cast<int>(value);
    (void)transport_of(surface).postCommand(Audio::TransportCommand::SetTempo,
                                            std::clamp(double(tempo), min_tempo, max_tempo));
    if (auto* field = surface.transport_ui().tempo_field)
        field->text(std::to_string(tempo), true);
    char text[64];
    std::snprintf(text, sizeof text, "Tempo: %3.0f bpm", value);
    flash(surface, text);
}

void tempo_field_done(surface_node& surface)
{
    auto* field = surface.transport_ui().tempo_field;
    if (field == nullptr)
        return;
    auto& transport = transport_of(surface);
    const int current = static_cast<int>(transport.bpm.load());
    if (transport.state.load() == Audio::TransportState::Recording)
    {
        field->text(std::to_string(current), false);
        return;
    }
    const int tempo = typed_tempo(field->text_value, current);
    (void)transport.postCommand(Audio::TransportCommand::SetTempo, double(tempo));
    field->text(std::to_string(tempo), false);
}

} // namespace transport

void create_transport_panel(kiv::node& parent, surface_node& surface, kiv::node&)
{
    auto& panel = parent.add_child<kiv::node>();
    panel_look::make_panel(panel);
    auto& transport = *surface.document().transport;
    surface_node::transport_widgets ui;

    auto& length = add_field(panel, "0123456789:");
    place(length, { 139, 37, 55, 20 });
    length.text(calc_displayed_song_length(surface), false);
    length.on_text_changed = [&surface] { song_length_done(surface); };
    ui.song_length = &length;

    auto& knob = place(panel.add_child<kiv::rotary_slider>(), { 229, 5, 61, 61 });
    knob.fill_color = panel_look::knob();
    knob.border_color = panel_look::frame();
    knob.border_width = panel_look::device_pixel(*panel.stage_ptr);
    knob.min = 60;
    knob.max = 230;
    knob.reset_value = 120;
    knob.reset_alternate = 120;
    knob.origin = 60;
    knob.drag_divisor = 2;
    knob.scroll_divisor = 17;
    knob.get_value = [&transport] { return transport.bpm.load(); };
    knob.set_value = [&surface](double v) { transport::tempo_from_control(surface, v); };
    knob.value = knob.get_value();
    knob.mouse_enter = [&knob](const kiv::event&) {
        knob.fill_color = panel_look::knob_hover();
        knob.border_color = panel_look::highlight();
    };
    knob.mouse_exit = [&knob](const kiv::event&) {
        knob.fill_color = panel_look::knob();
        knob.border_color = panel_look::frame();
    };
    ui.tempo_control = &knob;

    auto& tempo = add_field(panel, "0123456789.");
    place(tempo, { 244, 28, 31, 15 });
    tempo.size(12);
    // The song's own tempo from the first frame: the frame update rewrites the
    // field only when the tempo changes.
    tempo.text(std::to_string(static_cast<int>(transport.bpm.load())), false);
    tempo.on_text_changed = [&surface] { transport::tempo_field_done(surface); };
    static_cast<kiv::node&>(tempo).mouse_scroll = [&knob](const kiv::event& e) { knob.on_mouse_scroll(e); };
    ui.tempo_field = &tempo;

    auto& rewind = place(panel.add_child<kiv::image_button>(image(panel, "start"), image(panel, "start-hover"),
                                                            image(panel, "start-pressed")),
                         { 300, 5, 55, 55 });
    rewind.on_click = [&surface] { surface.rewind(); };
    ui.rewind = &rewind;

    const auto toggle = [&panel](const char* name, kiv::trect<double> r) -> kiv::image_toggle_button& {
        const std::string n(name);
        return place(panel.add_child<kiv::image_toggle_button>(image(panel, name), image(panel, (n + "-hover").c_str()),
                                                               image(panel, (n + "-pressed").c_str()),
                                                               image(panel, (n + "-active").c_str())),
                     r);
    };
    ui.play = &toggle("play", { 365, 5, 55, 55 });
    ui.record = &toggle("rec", { 430, 5, 55, 55 });

    auto& kill = place(panel.add_child<kiv::image_button>(image(panel, "kill-dark"), image(panel, "kill-hover"),
                                                          image(panel, "kill-pressed")),
                       { 77, 10, 55, 20 });
    kill.on_click = [&surface] { transport::kill(surface); };
    ui.kill = &kill;

    auto& metronome = place(panel.add_child<kiv::image_toggle_button>(
                                image(panel, "flash-dark"), image(panel, "flash-hover"), image(panel, "flash-pressed"),
                                image(panel, "flash-mid")),
                            { 77, 37, 55, 20 });
    metronome.on_toggle = [&surface](bool on) { transport::metronome_changed(surface, on); };
    metronome.active(transport.visualMetronome.load());
    ui.metronome = &metronome;

    ui.play->on_toggle = [&surface](bool on) { transport::play_changed(surface, on); };
    ui.record->on_toggle = [&surface](bool on) { transport::record_changed(surface, on); };
    surface.transport_ui(ui);

    // The song's end stops playback as the Play toggle does.
    transport.signal.connect([&surface] {
        auto* play = surface.transport_ui().play;
        if (play != nullptr && play->active())
        {
            transport::play_changed(surface, false);
            panel_look::set_quietly(*play, false);
        }
    });

    panel.update = [&surface, lastTempo = static_cast<int>(transport.bpm.load())](kiv::node& p) mutable {
        const auto content = p.stage_ptr->window_content_size();
        p.set_bounds(transport_panel_bounds(content));
        const int tempo = static_cast<int>(surface.document().transport->bpm.load());
        if (tempo != lastTempo)
        {
            if (auto* field = surface.transport_ui().tempo_field)
                field->text(std::to_string(tempo), false);
            if (auto* field = surface.transport_ui().song_length)
                field->text(calc_displayed_song_length(surface), false);
            lastTempo = tempo;
        }
    };
    panel.set_bounds(transport_panel_bounds(panel.stage_ptr->window_content_size()));

    panel.render_passes([&panel, &surface, load = 0.0](kiv::dyn_arena& arena) mutable {
        auto passes = kiv::render::make_pass_list(arena);
        const auto r = panel.bounds();
        auto rects = kiv::render::make_ops<kiv::render::op::fill_rect>(arena);
        auto corners = kiv::render::make_ops<kiv::render::op::fill_circle>(arena);
        kiv::render::inplace::fill_rect_non_corner_ops(rects, r, panel_look::panel_corner_radius,
                                                       panel_look::panel_fill);
        kiv::render::inplace::fill_rect_corner_ops(corners, r, panel_look::panel_corner_radius,
                                                   panel_look::panel_fill);
        passes.emplace_back(std::move(rects));
        passes.emplace_back(std::move(corners));

        const double usage = std::clamp(surface.document().engine.deviceManager.getCpuUsage(), 0.0, 1.0);
        load = std::min(0.99, 0.85 * load + 0.15 * usage);
        const auto* font = panel.stage_ptr->font_library.find_font("Ubuntu Regular");
        if (font == nullptr)
            return passes;
        auto glyphs = kiv::render::make_ops<kiv::render::op::stroke_glyph>(arena);
        const kiv::trect<double> cpuBox { std::round(r.x + 13), std::round(r.y + 24), 200, 25 };
        kiv::render::string_at_ops_in_place(glyphs, cpuBox, fixed_percent("CPU: ", 100 * load), *font,
                                            panel_look::text, 13, 1, 1);
        const auto* renderer = panel.stage_ptr->gl_renderer();
        if (renderer != nullptr && renderer->fps() > 0)
        {
            char text[32];
            std::snprintf(text, sizeof text, "FPS: %2.0f", renderer->fps());
            kiv::render::string_at_ops_in_place(glyphs, { cpuBox.x + 3, cpuBox.y - 24, 200, 25 }, text, *font,
                                                panel_look::text, 13, 1, 1);
        }
        passes.emplace_back(std::move(glyphs));
        return passes;
    });
}

} // namespace event_surface
