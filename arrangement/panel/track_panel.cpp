#include "arrangement/panel/track_panel.h"

#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/section.h"
#include "arrangement/panel/strip.h"
#include "arrangement/panel/track_panel_body.h"
#include "arrangement/surface/surface_node.h"
#include "audio/channel.h"
#include "audio/track.h"
#include "ui_toolkit/scroll_area.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>
#include <chrono>

namespace event_surface {

namespace {

constexpr double corner = 20;
constexpr double section_gap = 10;
constexpr double strip_height = 250;
constexpr double strip_rise = 280;
/// The scroll bars are revealed as after a scroll, a little shorter.
constexpr std::chrono::milliseconds reveal_shortening { 300 };

double frames_for_limit()
{
    return ::settings::fps_limited ? 5.0 : 10.0;
}

double window_height(const kiv::node& n)
{
    return n.stage_ptr->window_content_size().h;
}

bool has_strip(const Audio::Track& track)
{
    return track.trackType() != Audio::Track::command && track.trackType() != Audio::Track::control;
}

void reveal_scroll_bars(kiv::scroll_area& area)
{
    area.wake();
    area.last_activity -= reveal_shortening;
}

} // namespace

double track_panel::n_frames = frames_for_limit();

// -- the shell ---------------------------------------------------------------

track_panel::track_panel(kiv::stage& stage, kiv::node* parent, track_node& l)
    : fluent_node_base(stage, parent), lane(l), track(&l.track)
{
    border_width = border;
    corner_radius = corner;
    fill_color = border_color = glow_color = kiv::colors::transparent;
    visible = false;
    interactive_flag = false;
    add_child<impl_t>(l);
}

track_panel::~track_panel() = default;

track_panel::impl_t& track_panel::body() const
{
    return static_cast<impl_t&>(*children.at(0));
}

kiv::text_node& track_panel::name_field() const
{
    return *body().name_text;
}

void track_panel::refresh()
{
    impl_t& old = body();
    const bool was_shown = old.shown;
    track_node& l = *old.lane;
    const kiv::tpoint<double> scrolled = old.scroll->position;
    // The old body may be running the handler that asked for this: the stage's
    // router holds it until that handler returns.
    remove_child(&old);
    auto& fresh = add_child<impl_t>(l);
    fresh.shown = was_shown;
    fresh.switching = fresh.forward = false;
    fresh.frames_left = 0;
    fresh.set_bounds({ 0, 0, width, window_height(*this) });
    fresh.scroll->scroll_pos(scrolled);
    fresh.scroll->target = scrolled;
    visible = true;
    interactive_flag = true;
}

void track_panel::set_bounds(const kiv::trect<double>& r) noexcept
{
    const double h = window_height(*this);
    kiv::node::set_bounds({ r.x, r.y, width, h });
    if (!children.empty())
        body().set_bounds({ 0, 0, width, h });
}

void track_panel::start_slide(bool shown, bool switching, bool forward)
{
    impl_t& b = body();
    if (b.shown == shown)
        return;
    visible = true;
    interactive_flag = false;
    b.shown = shown;
    b.switching = switching;
    b.forward = forward;
    b.frames_left = static_cast<int>(n_frames);
    b.scroll->scroll_pos({ 0, 0 });
    b.scroll->target = { 0, 0 };
}

// -- the body ----------------------------------------------------------------

track_panel::impl_t::impl_t(kiv::stage& stage, kiv::node* parent, track_node& l)
    : kiv::node(stage, parent), view(l.view()), lane(&l), track(&l.track)
{
    make_label_section();

    scroll = &add_child<kiv::scroll_area>();

    if (auto* channel = track->channel(); channel != nullptr && channel->channelStripProcessor() != nullptr)
        strip = &add_child<track_mixer_node>(l, *channel->channelStripProcessor());
    else
        strip = &add_child<kiv::node>();

    previous_button = &add_bar_button_(0xE316);
    close_button = &add_bar_button_(0xE314);
    next_button = &add_bar_button_(0xE313);
    previous_button->on_click = [this] { previous_action(); };
    close_button->on_click = [this] { close_action(); };
    next_button->on_click = [this] { next_action(); };

    frames_left = 0;
    shown = switching = forward = false;

    // Scrolling over any part of the panel that does not take the event scrolls the sections.
    content().mouse_scroll = [this](const kiv::event& e) { on_mouse_scroll(e); };
    mouse_scroll = [this](const kiv::event& e) {
        scroll->on_mouse_scroll(e);
        e.handled = true;
    };
    scroll->overscroll_callback = [this](kiv::direction d) {
        switch (d)
        {
        case kiv::direction::up: previous_action(); break;
        case kiv::direction::down: next_action(); break;
        case kiv::direction::left: close_action(); break;
        case kiv::direction::right: break;
        }
    };

    transform_mode = kiv::transform_mode::relative;
    scroll->enable_horizontal(false);
    scroll->enable_vertical(true);
    reveal_scroll_bars(*scroll);
    auto* thumb = scroll->vertical_lane().thumb;
    thumb->fill_color = kiv::colors::black.with_alpha(0x80);
    thumb->border_color = kiv::colors::white.with_alpha(0x80);

    const kiv::color c(track->color.load());
    corner_radius = corner;
    border_width = border;
    border_color = c;
    fill_color = kiv::hsva(c.hue(), 1.0, 0.1, 0xEE / 255.0);
    scroll->transform_mode = kiv::transform_mode::relative;
    strip->transform_mode = kiv::transform_mode::relative;

    switch (track->trackType())
    {
    case Audio::Track::audio:
        make_io_section(true);
        make_fx_section();
        make_io_section(false);
        break;
    case Audio::Track::instrument:
        make_io_section(true);
        make_midi_fx_section();
        make_instrument_section();
        make_fx_section();
        make_io_section(false);
        break;
    case Audio::Track::midi:
        make_io_section(true);
        make_midi_fx_section();
        make_fx_section();
        make_io_section(false);
        break;
    default:
        make_learn_button();
        make_auto_source_section();
        break;
    }

    sync_inserts();

    if (auto* channel = track->channel())
    {
        const bool audio = track->trackType() == Audio::Track::audio;
        const bool audio_out = audio || track->trackType() == Audio::Track::instrument;
        if (input_section != nullptr)
            if (auto* in = audio ? channel->audioInputs.at(0) : channel->midiInputs.at(0))
                for (auto* cable : in->cables)
                    add_cable(*cable, true);
        if (output_section != nullptr)
            if (auto* out = audio_out ? channel->audioOutputs.at(0) : channel->midiOutputs.at(0))
                for (auto* cable : out->cables)
                    add_cable(*cable, false);
    }
}

track_panel::impl_t::~impl_t() = default;

kiv::text_button& track_panel::impl_t::add_bar_button_(std::uint32_t glyph)
{
    auto& b = add_child<kiv::text_button>();
    b.icon(kiv::icon { glyph });
    b.font_size = 32;
    b.border_width = 0;
    b.fill_colors(kiv::colors::transparent, kiv::colors::transparent, kiv::colors::transparent);
    b.border_colors(kiv::colors::transparent, kiv::colors::transparent, kiv::colors::transparent);
    b.text_colors(kiv::colors::black, kiv::colors::white, kiv::colors::black);
    b.text_by_state[kiv::text_button::active] = kiv::scaled_luminosity(kiv::colors::black, 2.0 / 3.0);
    b.apply_look(kiv::text_button::normal);
    b.transform_mode = kiv::transform_mode::relative;
    return b;
}

kiv::node& track_panel::impl_t::content() const
{
    return scroll->content();
}

void track_panel::impl_t::set_bounds(const kiv::trect<double>& r) noexcept
{
    const double bw = track_panel::border;
    const double left = std::min(r.x, r.x + r.w);
    const double right = std::max(r.x, r.x + r.w);
    const double bottom = std::max(r.y, r.y + r.h);
    kiv::node::set_bounds(r);

    if (name_text != nullptr)
        name_text->set_bounds({ left + 5, bw, right - 20 - (left + 5), 30 - 2 * bw });

    kiv::trect<double> s;
    if (has_strip(*track))
        s = { r.x + 10, bottom - strip_rise, r.w - 20, strip_height };
    else
    {
        s = { r.x + 10, bottom, r.w - 20, -30 };
        strip->visible = false;
        strip->interactive_flag = false;
    }
    strip->set_bounds(s);
    const double strip_top = std::min(s.y, s.y + s.h);
    scroll->set_bounds({ r.x + bw + 2, bw + 32, r.w - 2 * bw - 4, strip_top - 32 - 2 * bw });

    // The sections take the content's width of this same pass, so that a new
    // body does not change its width on its second frame.
    const auto area = scroll->stored_bounds;
    const double content_width = area.w - 30;
    lay_out_sections_(content_width);

    const double h = window_height(*this);
    const double third = track_panel::width / 3;
    close_button->set_bounds({ 0, h - track_panel::bottom_bar_height, third, track_panel::bottom_bar_height });
    previous_button->set_bounds({ third, h - track_panel::bottom_bar_height, third, track_panel::bottom_bar_height });
    next_button->set_bounds({ 2 * third, h - track_panel::bottom_bar_height, third, track_panel::bottom_bar_height });
    laid_out = true;
}

void track_panel::impl_t::lay_out_sections_(double width)
{
    double y = 0;
    double bottom = 0;
    for (kiv::node* section : { input_section, midi_fx_section, instrument_section, effects_section, output_section,
                                learn_button, sources_section })
    {
        if (section == nullptr)
            continue;
        section->set_bounds({ 0, y, width, std::max(section->stored_bounds.h, 1.0) });
        if (auto* labeled = dynamic_cast<labeled_section*>(section))
        {
            double rows = 0;
            for (const auto& row : labeled->inner->children)
                rows = std::max(rows, row->stored_bounds.y + row->stored_bounds.h);
            const double hh = std::max(rows, labeled_section::least_inner_height);
            labeled->inner->set_bounds({ 0, labeled_section::inner_top, width, hh });
            labeled->set_bounds({ labeled->stored_bounds.x, labeled->stored_bounds.y, width,
                                  hh + labeled_section::chrome_height });
        }
        section->set_bounds({ 0, y, width, section->stored_bounds.h });
        bottom = y + section->stored_bounds.h;
        y = bottom + section_gap;
    }
    // The sections end at the last one's bottom edge: the gap after it would
    // let the panel scroll past its end.
    const double bw = track_panel::border;
    content().set_bounds({ bw + 11, 8, width, std::max(bottom, scroll->stored_bounds.h) });
}

void track_panel::impl_t::on_update()
{
    kiv::node::on_update();
    track_panel::n_frames = frames_for_limit();
    const int t = frames_left;
    if (t < 0)
        return;
    auto* shell = static_cast<track_panel*>(parent);
    const double p = t / track_panel::n_frames;
    const double h = window_height(*this);
    kiv::tpoint<double> at;
    if (!switching)
        at = shown ? kiv::tpoint<double> { -track_panel::width * p, 0 }
                   : kiv::tpoint<double> { -track_panel::width * (1 - p), 0 };
    else if (shown)
        at = { 0, forward ? h * p : -h * p };
    else
        at = { 0, forward ? -h * (1 - p) : h * (1 - p) };
    shell->set_bounds({ at.x, at.y, track_panel::width, h });
    frames_left = t - 1;
    if (t > 0)
        return;
    shell->visible = shown;
    shell->interactive_flag = shown;
    if (shown)
        reveal_scroll_bars(*scroll);
}

void track_panel::impl_t::on_mouse_click(const kiv::event& e)
{
    e.handled = true;
    if (e.position.y >= window_height(*this) - track_panel::bottom_bar_height)
        close_action();
}

int track_panel::impl_t::panel_index_() const
{
    if (view == nullptr)
        return -1;
    const auto& panels = view->panel_column().children;
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (const auto* p = dynamic_cast<const track_panel*>(panels[i].get()); p != nullptr && p->track == track)
            return static_cast<int>(i);
    return -1;
}

void track_panel::impl_t::close_action()
{
    if (view != nullptr)
        view->toggle_track_panel(panel_index_());
}

void track_panel::impl_t::previous_action()
{
    if (view == nullptr)
        return;
    const auto& lanes = view->surface().lanes();
    const int n = static_cast<int>(lanes.size());
    const auto found = std::find(lanes.begin(), lanes.end(), lane);
    const int k = found == lanes.end() ? -1 : static_cast<int>(found - lanes.begin());
    view->toggle_track_panel(k > 0 ? k - 1 : n - 1);
}

void track_panel::impl_t::next_action()
{
    if (view == nullptr)
        return;
    const auto& lanes = view->surface().lanes();
    const int n = static_cast<int>(lanes.size());
    const auto found = std::find(lanes.begin(), lanes.end(), lane);
    if (found == lanes.end() || n == 0)
        view->toggle_track_panel(0);
    else
        view->toggle_track_panel((static_cast<int>(found - lanes.begin()) + 1) % n);
}

int track_panel::impl_t::fx_offset() const
{
    return track->trackType() == Audio::Track::instrument && instrument_section != nullptr ? 1 : 0;
}

} // namespace event_surface
