// The stage's two overlays, advanced once per frame: the fading flash message
// and the visual metronome's white flash. Both are children of the root in
// the topmost layer that pointer events pass through.
#include "base/thread_check.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>
#include <cmath>

namespace kiv {
namespace {

constexpr double overlay_z = 1e50;
constexpr double flash_fade = 0.9, flash_fade_limited = 0.81;
constexpr double metronome_fade = 0.78, metronome_fade_limited = 0.6084;
constexpr double fade_floor = 0.1;
constexpr auto flash_hold = std::chrono::seconds(1);
constexpr auto metronome_hold = std::chrono::milliseconds(10);
constexpr std::uint8_t flash_hold_alpha = 0xB3;
constexpr std::uint8_t metronome_hold_alpha = 0xE6;

enum overlay_state : std::int32_t { fading_in = 0, holding = 1, fading_out = 2, idle = 3 };

color with_alpha(color c, double fraction)
{
    const auto a = std::uint32_t(std::lround(std::clamp(fraction, 0.0, 1.0) * 255.0));
    return color((c.argb() & 0x00ffffffu) | (a << 24));
}

color with_alpha(color c, std::uint8_t a)
{
    return color((c.argb() & 0x00ffffffu) | (std::uint32_t(a) << 24));
}

double factor(double unlimited, double limited)
{
    return settings::fps_limited ? limited : unlimited;
}

// Takes an overlay node off the root and forgets it.
template <class N>
void remove_overlay(N*& overlay)
{
    N* gone = overlay;
    overlay = nullptr;
    if (gone != nullptr && gone->parent != nullptr)
        gone->parent->remove_child(gone);
}

} // namespace

void stage_impl::flash_message(const std::string& text, color text_color)
{
    VYR_ASSERT_MAIN_THREAD();
    if (flash_state != idle)
    {
        flash_state = holding;
        flash_start = clock();
    }
    else
    {
        flash_level = 1.0;
        flash_state = fading_in;
    }
    if (flash_text == nullptr && root_)
    {
        auto& t = root_->add_child<text_node>();
        t.z_index(overlay_z);
        t.font_size = 24;
        t.advance_scale = 1.01;
        t.line_spacing = 1.0;
        t.alignment = 4;
        t.fill_color = with_alpha(colors::black, std::uint8_t(0));
        t.corner_radius = 10;
        t.interactive_flag = false;
        flash_text = &t;
    }
    if (flash_text != nullptr)
    {
        flash_text->text(text);
        flash_text->color = with_alpha(text_color, std::uint8_t(0));
    }
}

void stage_impl::visual_metronome(const std::string&, color) const noexcept
{
    // audio thread
    metronome_trigger.store(true, std::memory_order_release);
}

void stage_impl::lay_out_flash_()
{
    if (flash_text == nullptr)
        return;
    auto& t = *flash_text;
    const double s = t.editing ? 14.0 : t.font_size;
    const auto* font = owner->font_library.find_font(t.font_name);
    const double h = font != nullptr ? font->line_height() * s : 0.0;
    const double w = t.rendered_size().w;
    t.set_bounds({(content_size_.w - w) / 2 - 25, content_size_.h - 215, w + 50, h + 30});
}

void stage_impl::flash_step_()
{
    const double f = factor(flash_fade, flash_fade_limited);
    switch (flash_state)
    {
    case fading_in:
        flash_level *= f;
        if (flash_level >= fade_floor)
        {
            if (flash_text != nullptr)
            {
                flash_text->fill_color = with_alpha(colors::black, 0.7 * (1 - flash_level));
                flash_text->color = with_alpha(flash_text->color, 1 - flash_level);
            }
        }
        else
        {
            flash_state = holding;
            flash_start = clock();
        }
        lay_out_flash_();
        break;
    case holding:
        if (flash_text != nullptr)
        {
            flash_text->fill_color = with_alpha(colors::black, flash_hold_alpha);
            flash_text->color = with_alpha(flash_text->color, std::uint8_t(0xFF));
        }
        if (clock() - flash_start > flash_hold)
            flash_state = fading_out;
        flash_level = 1.0;
        lay_out_flash_();
        break;
    case fading_out:
        if (flash_level < fade_floor)
        {
            remove_overlay(flash_text);
            flash_state = idle;
            return;
        }
        if (flash_text != nullptr)
        {
            flash_text->fill_color = with_alpha(colors::black, 0.7 * flash_level);
            flash_text->color = with_alpha(flash_text->color, flash_level);
        }
        flash_level *= f;
        lay_out_flash_();
        break;
    default:
        break;
    }
}

void stage_impl::take_up_metronome_trigger_()
{
    if (!metronome_trigger.exchange(false, std::memory_order_acq_rel))
        return;
    if (metronome_state == holding || metronome_state == fading_out)
    {
        metronome_state = holding;
        metronome_start = clock();
    }
    else
    {
        metronome_level = 1.0;
        metronome_state = holding;
        metronome_start = clock();
    }
    if (metronome_node == nullptr && root_)
    {
        auto& n = root_->add_child<node>();
        n.z_index(overlay_z);
        n.fill_color = with_alpha(colors::white, std::uint8_t(0));
        n.interactive_flag = false;
        metronome_node = &n;
    }
}

void stage_impl::metronome_step_()
{
    const auto lay_out = [this] {
        if (metronome_node != nullptr)
            metronome_node->set_bounds({0, 0, content_size_.w, content_size_.h});
    };
    switch (metronome_state)
    {
    case holding:
        if (metronome_node != nullptr)
            metronome_node->fill_color = with_alpha(colors::white, metronome_hold_alpha);
        if (clock() - metronome_start > metronome_hold)
            metronome_state = fading_out;
        lay_out();
        break;
    case fading_out:
        if (metronome_level < fade_floor)
        {
            remove_overlay(metronome_node);
            metronome_state = idle;
            return;
        }
        if (metronome_node != nullptr)
            metronome_node->fill_color = with_alpha(colors::white, 0.9 * metronome_level);
        metronome_level *= factor(metronome_fade, metronome_fade_limited);
        lay_out();
        break;
    default:
        break;
    }
}

} // namespace kiv
