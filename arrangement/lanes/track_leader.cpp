#include "arrangement/lanes/track_leader.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/lanes/track_power.h"
#include "arrangement/surface/surface_node.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "ui_toolkit/image_button.h"
#include "ui_toolkit/image_node.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace event_surface {

namespace {

constexpr double header_width = 245;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

/// Buttons and indicators start a header drag nowhere: their drags are swallowed.
void swallow_drag(kiv::node& n)
{
    n.mouse_drag = [](const kiv::event& e) { e.handled = true; };
}

/// Shows a state the model already has: the toggle's callback, which would switch the model, stays out of it.
void show_state(kiv::image_toggle_button& toggle, bool active)
{
    if (toggle.active() == active)
        return;
    auto callback = std::move(toggle.on_toggle);
    toggle.on_toggle = nullptr;
    toggle.active(active);
    toggle.on_toggle = std::move(callback);
}

bool loop_lane(Audio::Track::Type type) { return type != Audio::Track::command && type != Audio::Track::control; }

} // namespace

kiv::image tinted_image(kiv::stage& stage, const std::string& name, kiv::color tint)
{
    auto picture = stage.named_image(name);
    if (auto* named = std::get_if<kiv::named_image_t>(&picture))
        named->color = tint;
    return picture;
}

std::string track_type_word(int type)
{
    switch (type)
    {
    case Audio::Track::audio: return "audio";
    case Audio::Track::instrument: return "instrument";
    case Audio::Track::midi: return "midi";
    case Audio::Track::command: return "command";
    default: return "control";
    }
}

kiv::text_node& add_track_name_label(kiv::node& header)
{
    auto& label = header.add_child<kiv::text_node>();
    label.editable = true;
    label.size(14);
    label.color = kiv::colors::black;
    label.corner_radius = 5;
    label.border_color = kiv::colors::white;
    label.alignment = 0;
    label.keep_start_visible = true;
    label.transform_mode = kiv::transform_mode::absolute;
    label.kiv::node::mouse_enter = [&label](const kiv::event&) {
        const double scale = label.stage_ptr != nullptr ? label.stage_ptr->backing_scale_factor() : 1.0;
        label.border_width = 1.0 / scale;
    };
    label.kiv::node::mouse_exit = [&label](const kiv::event&) { label.border_width = 0; };
    label.kiv::node::lose_focus = [](kiv::node& n) { n.border_width = 0; };
    return label;
}

track_leader::track_leader(kiv::stage& stage, kiv::node* parent)
    : fluent_node_base(stage, parent), lane(dynamic_cast<track_node*>(parent)), grab_offset { nan, nan }
{
    if (lane == nullptr)
        throw std::bad_cast();
    Audio::Track& track = lane->track;
    const auto type = track.trackType();
    const kiv::color color(track.color.load());
    const auto tint = header_tint(color.hue());
    const auto picture = [&](const char* name) { return tinted_image(stage, name, tint); };
    const bool loops = loop_lane(type);

    power_button = &add_child<kiv::image_toggle_button>(picture("track-onoff-inactive"), picture("track-onoff-pressed"),
                                                        picture("track-onoff-hover"), picture("track-onoff-active"));
    solo_button = &add_child<kiv::image_toggle_button>(picture("track-solo-inactive"), picture("track-solo-pressed"),
                                                       picture("track-solo-hover"), picture("track-solo-active"));
    audition_button = &add_child<kiv::image_toggle_button>(picture("track-audition-inactive"),
                                                           picture("track-audition-pressed"),
                                                           picture("track-audition-hover"),
                                                           picture("track-audition-active"));
    options_button = &add_child<kiv::image_button>(picture("track-menu-normal"), picture("track-menu-hover"),
                                                   picture("track-menu-normal"));
    for (kiv::node* button : std::initializer_list<kiv::node*> { power_button, solo_button, audition_button, options_button })
    {
        swallow_drag(*button);
        button->transform_mode = kiv::transform_mode::absolute;
        for (auto& child : button->children)
            child->transform_mode = kiv::transform_mode::absolute;
    }
    power_button->fit_images = false;
    solo_button->fit_images = false;
    audition_button->fit_images = false;
    options_button->fit_images = false;

    power_button->active(powered());
    power_button->on_toggle = [this](bool) { lane->toggle_power(); };
    solo_button->active(track.solo.load());
    solo_button->on_toggle = [this](bool) { lane->toggle_solo(); };
    solo_button->on_right_click = [this] {
        if (auto* view = lane->view())
            view->solo.unsolo_all(view->document());
    };
    audition_button->active(audition_state_());
    audition_button->on_toggle = [this](bool on) {
        set_audition_(on);
        lane->surface().edit_mode(surface_node::select);
    };
    options_button->on_click = [this] {
        lane->surface().edit_mode(surface_node::select);
        const auto r = options_button->bounds();
        popup_options_menu({ std::min(r.x, r.x + r.w), std::max(r.y, r.y + r.h) });
    };
    for (kiv::node* toggle : std::initializer_list<kiv::node*> { power_button, solo_button, audition_button })
    {
        toggle->visible = loops;
        toggle->interactive_flag = loops;
    }
    audition_button->visible = loops && !track.hoverAudition;

    type_icon = &add_child<kiv::image_node>(stage.named_image("track-type-icon-" + track_type_word(type)));
    type_icon->scale_mode = kiv::image_node::stretch;
    hover_audition_off_image = &add_child<kiv::image_node>(picture("track-hoveraudition-off"));
    hover_audition_on_image = &add_child<kiv::image_node>(picture("track-hoveraudition-on"));
    for (kiv::image_node* indicator : { hover_audition_off_image, hover_audition_on_image })
    {
        swallow_drag(*indicator);
        indicator->scale_mode = kiv::image_node::stretch;
        indicator->interactive_flag = false;
        indicator->visible = false;
    }
    type_icon->transform_mode = kiv::transform_mode::absolute;
    hover_audition_off_image->transform_mode = kiv::transform_mode::absolute;
    hover_audition_on_image->transform_mode = kiv::transform_mode::absolute;

    name_label = &add_track_name_label(*this);
    name_label->text(track.name());
    name_label->on_text_changed = [this] { name_edited_(); };
    name_label->fill_color = color.with_alpha(179);

    shown_hue = color.hue();
    shown_saturation = 1.0;
    shown_value = 0.3;
    glow_level = 0;
    rename_connection = track.nameChanged().connect([this] {
        if (name_label->text_value != lane->track.name())
            name_label->text(lane->track.name(), false);
    });

    z_index(header_z);
    fill_color = color;
    corner_radius = 20;
    node::mouse_drag = [this](const kiv::event& e) { drag_(e); };
    node::drag_cancel = [this](const kiv::event& e) {
        drop_ghost_();
        lane->surface().trackDragCancel(false);
        e.handled = true;
    };
}

track_leader::~track_leader() { rename_connection.disconnect(); }

int track_leader::lane_index() const
{
    const auto* surface = dynamic_cast<const surface_node*>(lane->parent);
    if (surface == nullptr)
        return -1;
    const auto& lanes = surface->lanes();
    const auto found = std::find(lanes.begin(), lanes.end(), lane);
    return found == lanes.end() ? -1 : int(found - lanes.begin());
}

bool track_leader::powered() const { return read_track_power(lane->track).on; }

kiv::render::pass_list track_leader::render_passes_deep(kiv::dyn_arena& arena, double z,
                                                        const kiv::render_state& state) const
{
    if (z_index() != hovered_header_z)
        return kiv::render::make_pass_list(arena);
    return kiv::node::render_passes_deep(arena, z, state);
}

bool track_leader::hovered() const
{
    const auto* surface = dynamic_cast<const surface_node*>(lane->parent);
    const int index = lane_index();
    return surface != nullptr && index >= 0 && surface->hover_lane() == index;
}

bool track_leader::another_track_soloed_() const
{
    Audio::Track& track = lane->track;
    Application::Document* song = track.document();
    if (song == nullptr || track.solo.load())
        return false;
    std::lock_guard lock(song->tracks.mutex);
    return std::any_of(song->tracks.begin(), song->tracks.end(), [](const auto& t) { return t->solo.load(); });
}

bool track_leader::audition_state_() const
{
    const Audio::TrackProcessor* processor = lane->track.processor();
    return !another_track_soloed_() && processor != nullptr && (processor->derived.load() || processor->audition.load());
}

void track_leader::set_audition_(bool on)
{
    Audio::TrackProcessor* processor = lane->track.processor();
    if (processor != nullptr && !another_track_soloed_())
        processor->audition.store(on);
}

void track_leader::lay_out_()
{
    // The header covers the lane's full height at the window's left edge, whatever the lane's scroll and zoom.
    // The children are placed from the window rectangle itself, not from a round trip through the lane's transform.
    const auto laneBounds = lane->bounds();
    const double top = lane->local_to_global(kiv::tpoint<double> { 0, laneBounds.y }).y;
    const double bottom = lane->local_to_global(kiv::tpoint<double> { 0, laneBounds.y + laneBounds.h }).y;
    const double left = lane->global_to_local(kiv::tpoint<double> { 0, top }).x;
    const double right = lane->global_to_local(kiv::tpoint<double> { header_width, top }).x;
    set_bounds({ left, laneBounds.y, right - left, laneBounds.h });

    const kiv::trect<double> window { 0, std::min(top, bottom), header_width, std::abs(bottom - top) };
    const auto layout = layout_track_leader(window.x, window.y, window.w);
    type_icon->set_bounds(layout.icon);
    name_label->set_bounds(layout.label);
    kiv::node* buttons[] = { power_button, solo_button, audition_button, options_button };
    for (std::size_t k = 0; k < 4; ++k)
    {
        buttons[k]->set_bounds(layout.button_hits[k]);
        for (auto& picture : buttons[k]->children)
            picture->set_bounds(layout.button_images[k]);
    }
    hover_audition_off_image->set_bounds(layout.button_images[2]);
    hover_audition_on_image->set_bounds(layout.button_images[2]);
}

void track_leader::sync_buttons_()
{
    Audio::Track& track = lane->track;
    const bool loops = loop_lane(track.trackType());
    const bool on = powered();
    show_state(*power_button, on);
    show_state(*solo_button, track.solo.load());
    if (track.derived() || track.hoverAudition)
    {
        audition_button->visible = false;
        audition_button->interactive_flag = false;
        const Audio::TrackProcessor* processor = track.processor();
        const bool heard = on && ((processor != nullptr && processor->audition.load()) || (track.derived() && track.deep_hover()));
        hover_audition_on_image->visible = heard;
        hover_audition_on_image->interactive_flag = heard;
        hover_audition_off_image->visible = !heard;
        hover_audition_off_image->interactive_flag = !heard;
        return;
    }
    show_state(*audition_button, on && audition_state_());
    audition_button->visible = loops;
    audition_button->interactive_flag = loops;
    hover_audition_on_image->visible = hover_audition_off_image->visible = false;
    hover_audition_on_image->interactive_flag = hover_audition_off_image->interactive_flag = false;
}

void track_leader::ease_colors_()
{
    const kiv::color color(lane->track.color.load());
    const bool on = powered();
    const auto shown = ease_leader_color({ shown_hue, shown_saturation, shown_value }, leader_target_color(color, on));
    shown_hue = shown.hue;
    shown_saturation = shown.saturation;
    shown_value = shown.value;
    const bool lit = hovered();
    glow_level = next_glow_level(glow_level, lit && on);
    const auto paint = paint_track_leader(shown, glow_level, lit, on, settings::glow_enabled);
    fill_color = paint.fill;
    name_label->fill_color = paint.label_fill;
    border_width = paint.border_width;
    border_color = paint.border;
    glow = paint.glow;
    if (paint.glow)
    {
        glow_thickness = paint.glow_thickness;
        glow_color = paint.glow_color;
    }
}

void track_leader::on_update()
{
    lay_out_();
    sync_buttons_();
    ease_colors_();
    node::on_update();
}

void track_leader::on_mouse_down(const kiv::event& e)
{
    if (visible && e.button != 0)
    {
        popup_options_menu(e.position);
        e.handled = true;
        return;
    }
    node::on_mouse_down(e);
}

void track_leader::on_mouse_click(const kiv::event& e)
{
    grab_offset = { nan, nan };
    const auto r = lane->local_to_global(stored_bounds);
    const double x0 = std::min(r.x, r.x + r.w), x1 = std::max(r.x, r.x + r.w);
    const double y0 = std::min(r.y, r.y + r.h), y1 = std::max(r.y, r.y + r.h);
    if (e.position.x < x0 || e.position.x >= x1 || e.position.y < y0 || e.position.y >= y1)
        return;
    e.handled = true;
    if (auto* view = lane->view())
        view->toggle_track_panel(lane_index());
}

void track_leader::on_hover_enter(const kiv::event& e)
{
    if (node::hover_enter)
        node::hover_enter(e);
    lane->surface().hover_lane(lane_index());
    e.handled = true;
}

void track_leader::name_edited_()
{
    const std::string text = name_label->text_value;
    Audio::Track& track = lane->track;
    if (text.empty())
    {
        name_label->text(track.name(), false);
        return;
    }
    const std::string old = track.name();
    const bool oldManual = track.manualName;
    const std::weak_ptr<kiv::node> weakLane = lane->weak_from_this();
    const auto rename = [weakLane](const std::string& name, bool manual) {
        if (auto held = weakLane.lock())
            static_cast<track_node&>(*held).name(name, manual);
    };
    stage_ptr->perform_undo_action(
        "change track name", [rename, text] { rename(text, true); }, [rename, old, oldManual] { rename(old, oldManual); },
        true);
}

} // namespace event_surface
