// In-place editing of a text node: caret, selection, keys, mouse, clipboard
// and the drawing of the edited run.
#include "ui_toolkit/text_node.h"

#include "ui_toolkit/keyboard_layout.h"
#include "ui_toolkit/render_inplace.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/utf8_text.h"

#include <algorithm>
#include <cmath>

namespace kiv {
namespace {

constexpr double right_margin = 10.0;
constexpr auto opaque_caret_time = std::chrono::microseconds(400000);

bool ascii_white_space(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool held(const event& e, std::uint32_t bits) { return (e.modifiers & bits) != 0; }

bool is_ignored_key(key_code code)
{
    const int k = int(code);
    if (k == 48 || (k >= 55 && k <= 62) || k == 64 || k == 79 || k == 80 || k == 90 || (k >= 96 && k <= 101))
        return true;
    switch (k)
    {
    case 103: case 105: case 106: case 107: case 109: case 111: case 113: case 118: case 120: case 122:
    case 114: case 115: case 116:
        return true;
    default:
        return false;
    }
}

} // namespace

int text_node::length_() const { return int(utf8_text::length(edit_text)); }

double text_node::pen_(int index) const
{
    if (index <= 0 || glyphs.empty())
        return 0.0;
    // Indices past the glyphs (a font without glyphs for some characters) end the run.
    const std::size_t i = std::min(std::size_t(index), glyphs.size());
    return glyphs[i - 1].pen_end;
}

bool text_node::is_white_space_at_(int index) const
{
    const std::size_t byte = utf8_text::byte_offset(edit_text, std::size_t(index));
    return byte < edit_text.size() && ascii_white_space(static_cast<unsigned char>(edit_text[byte]));
}

text_node& text_node::edit()
{
    if (!interactive() || !editable || editing)
        return *this;
    if (visible && interactive() && stage_ptr != nullptr)
        stage_ptr->focus(*this);
    set_ibeam_cursor();
    editing = true;
    edit_text = text_value;
    glyphs_dirty = true;
    anchor = 0;
    caret = length_();
    saved_z = z_index();
    z_index(editing_z);

    auto& catcher = add_child<node>();
    catcher.z_index(click_catcher_z);
    catcher.key_down = [this](const event& e) { on_key_down(e); };
    catcher.key_up = [this](const event& e) { on_key_up(e); };
    catcher.mouse_down = [](const event& e) { e.handled = true; };
    catcher.mouse_up = [](const event& e) { e.handled = true; };
    catcher.mouse_click = [this](const event& e) {
        e.handled = true;
        on_lose_focus();
    };
    catcher.transform_mode = kiv::transform_mode::absolute;
    catcher.bounds([](node& n) {
        const auto size = n.stage_ptr->window_content_size();
        return trect<double> {0, 0, size.w, size.h};
    });
    return *this;
}

int text_node::closest_ix(double x) const
{
    if (glyphs.empty())
        return 0;
    const double origin = std::min(window_rect_().x, window_rect_().x + window_rect_().w) + corner_radius
        + (std::isnan(scroll_x) ? 0.0 : scroll_x);
    const double r = x - origin;
    std::size_t best = 0;
    double best_distance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < glyphs.size(); ++i)
    {
        const double left_edge = std::min(glyphs[i].box.x, glyphs[i].box.x + glyphs[i].box.w);
        const double d = std::abs(r - left_edge);
        if (d < best_distance)
        {
            best_distance = d;
            best = i;
        }
    }
    const double left_edge = std::min(glyphs[best].box.x, glyphs[best].box.x + glyphs[best].box.w);
    return std::abs(r - glyphs[best].pen_end) < std::abs(r - left_edge) ? int(best) + 1 : int(best);
}

std::string text_node::chars_for_key_press(const event& e)
{
    const keyboard_layout& layout = current_keyboard_layout();
    std::string typed = layout.translate_event(e, dead_key_state);
    if (!typed.empty())
    {
        dead_key_state = 0;
        return typed;
    }
    // A dead key: show its mark, left selected so that the next key replaces it.
    return layout.spacing_mark(dead_key_state);
}

void text_node::set_ibeam_cursor()
{
    if (stage_ptr != nullptr)
        stage_ptr->mouse_cursor(kiv::mouse_cursor(system_mouse_cursor_type::i_beam));
}

void text_node::set_arrow_cursor()
{
    if (stage_ptr != nullptr)
        stage_ptr->mouse_cursor(kiv::mouse_cursor(system_mouse_cursor_type::arrow));
}

void text_node::scroll_caret_into_view_()
{
    if (std::isnan(scroll_x))
        return;
    const double w = window_rect_().w;
    const double c = scroll_x + pen_(caret);
    if (c < 0)
        scroll_x -= c;
    else if (c > w - right_margin)
        scroll_x -= c - (w - right_margin);
}

void text_node::delete_selection_()
{
    const int lo = std::min(anchor, caret), hi = std::max(anchor, caret);
    const std::size_t from = utf8_text::byte_offset(edit_text, std::size_t(lo));
    const std::size_t to = utf8_text::byte_offset(edit_text, std::size_t(hi));
    edit_text.erase(from, to - from);
    anchor = caret = lo;
    scroll_caret_into_view_();
    glyphs_dirty = true;
    recalc_glyphs();
}

void text_node::insert_at_caret_(const std::string& chars, bool keep_selected)
{
    edit_text.insert(utf8_text::byte_offset(edit_text, std::size_t(caret)), chars);
    const int k = int(utf8_text::length(chars));
    if (keep_selected)
    {
        anchor = caret;
        caret += k;
    }
    else
    {
        caret += k;
        anchor = caret;
    }
    recalc_glyphs();
    scroll_caret_into_view_();
    glyphs_dirty = true;
}

void text_node::copy_selection_() const
{
    const int lo = std::min(anchor, caret), hi = std::max(anchor, caret);
    const std::size_t from = utf8_text::byte_offset(edit_text, std::size_t(lo));
    const std::size_t to = utf8_text::byte_offset(edit_text, std::size_t(hi));
    const std::string selected = edit_text.substr(from, to - from);
    // Also as plain text, so that other applications receive it.
    kiv::detail::impl_of(*stage_ptr).clipboard_contents("string", selected, selected);
}

bool text_node::paste_()
{
    delete_selection_();
    const auto [type, data] = kiv::detail::impl_of(*stage_ptr).clipboard_contents(clipboard_type::general);
    if (type != "string" || !data.is_string())
        return false;
    insert_at_caret_(data.get<std::string>(), false);
    return true;
}

void text_node::type_key_(const event& e)
{
    const bool shift_or_option = held(e, modifier::shift | modifier::option);
    // Caps Lock only changes the letters' case; it does not stop typing.
    const bool no_blocking = !held(e, modifier::shift | modifier::control | modifier::option | modifier::command
                                          | modifier::help | modifier::function);
    if (!shift_or_option && !no_blocking)
        return;
    std::string chars = chars_for_key_press(e);
    if (chars.empty())
        return;
    // Control characters (keypad Enter, arrows a layout might translate) are not text.
    if (static_cast<unsigned char>(chars[0]) < 0x20 || chars[0] == 0x7f)
        return;
    if (restrict_input && allowed_chars.find(chars[0]) == std::string::npos)
        return;
    delete_selection_();
    insert_at_caret_(chars, dead_key_state != 0);
}

void text_node::on_key_down(const event& e)
{
    if (!editing)
        return;
    last_input = std::chrono::system_clock::now();
    e.handled = true;
    const int n = length_();
    const bool command_or_control = held(e, modifier::command | modifier::control);
    bool moved = false;

    switch (e.key_code)
    {
    case key_code::return_key:
        editing = false;
        on_lose_focus();
        return;
    case key_code::escape:
        editing = false;
        edit_text = text_value;
        glyphs_dirty = true;
        on_lose_focus();
        return;
    case key_code::del:
        if (anchor == caret)
            caret = std::max(anchor - 1, 0);
        delete_selection_();
        return;
    case key_code::forward_delete:
        if (anchor == caret)
            caret = std::min(anchor + 1, n);
        delete_selection_();
        return;
    case key_code::left:
        if (command_or_control)
            caret = 0;
        else if (held(e, modifier::option))
        {
            if (caret > 0)
                do
                    --caret;
                while (caret > 0 && !is_white_space_at_(caret));
        }
        else
            caret = std::max(caret - 1, 0);
        moved = true;
        break;
    case key_code::right:
        if (command_or_control)
            caret = n;
        else if (held(e, modifier::option))
        {
            if (caret < n)
                do
                    ++caret;
                while (caret < n && !is_white_space_at_(caret));
        }
        else
            caret = std::min(caret + 1, n);
        moved = true;
        break;
    default:
        break;
    }

    if (!moved)
    {
        const bool control = held(e, modifier::control);
        const bool command = held(e, modifier::command);
        const bool has_selection = anchor != caret;
        if (e.key_code == key_code::b && control)
        {
            caret = std::max(caret - 1, 0);
            moved = true;
        }
        else if (e.key_code == key_code::f && control)
        {
            caret = std::min(caret + 1, n);
            moved = true;
        }
        else if (e.key_code == key_code::c && command && has_selection)
        {
            copy_selection_();
            return;
        }
        else if (e.key_code == key_code::x && command && has_selection)
        {
            copy_selection_();
            delete_selection_();
            return;
        }
        else if (e.key_code == key_code::v && command)
        {
            if (paste_())
                return;
            type_key_(e);
            return;
        }
        else if (is_ignored_key(e.key_code))
            return;
        else
        {
            type_key_(e);
            return;
        }
    }

    if (!held(e, modifier::shift))
        anchor = caret;
    scroll_caret_into_view_();
}

void text_node::on_key_up(const event& e) { e.handled = true; }

void text_node::on_mouse_down(const event& e)
{
    if (!editing)
    {
        node::on_mouse_down(e);
        return;
    }
    last_input = std::chrono::system_clock::now();
    const int i = closest_ix(e.position.x);
    if (e.click_count == 2)
    {
        const int n = length_();
        int start = 0;
        for (int j = std::min(i, n - 1); j >= 0; --j)
            if (is_white_space_at_(j))
            {
                start = j + 1;
                break;
            }
        int end = n;
        for (int j = i; j < n; ++j)
            if (is_white_space_at_(j))
            {
                end = j;
                break;
            }
        anchor = start;
        caret = end;
    }
    else
    {
        caret = i;
        if (!held(e, modifier::shift))
            anchor = i;
    }
    e.handled = true;
}

void text_node::on_mouse_drag(const event& e)
{
    if (!editing)
    {
        node::on_mouse_drag(e);
        return;
    }
    last_input = std::chrono::system_clock::now();
    caret = closest_ix(e.position.x);
    scroll_caret_into_view_();
    glyphs_dirty = true;
    e.handled = true;
}

void text_node::on_mouse_click(const event& e)
{
    if (visible && interactive() && editable)
    {
        edit();
        e.handled = true;
        return;
    }
    node::on_mouse_click(e);
}

void text_node::on_mouse_move(const event& e)
{
    node::on_mouse_move(e);
    e.handled = true;
}

void text_node::on_mouse_enter(const event& e)
{
    node::on_mouse_enter(e);
    const auto* type = stage_ptr != nullptr ? stage_ptr->current_system_cursor() : nullptr;
    if (editing && type != nullptr && *type == system_mouse_cursor_type::arrow)
        set_ibeam_cursor();
    e.handled = true;
}

void text_node::on_mouse_exit(const event& e)
{
    node::on_mouse_exit(e);
    const auto* type = stage_ptr != nullptr ? stage_ptr->current_system_cursor() : nullptr;
    if (type != nullptr && *type == system_mouse_cursor_type::i_beam)
        set_arrow_cursor();
    e.handled = true;
}

void text_node::on_lose_focus()
{
    while (!children.empty())
        remove_child(children.back().get());
    if (z_index() != saved_z)
        z_index(saved_z);
    dead_key_state = 0;
    editing = false;
    text(edit_text, true);
    const auto* type = stage_ptr != nullptr ? stage_ptr->current_system_cursor() : nullptr;
    if (type != nullptr && *type == system_mouse_cursor_type::i_beam)
        set_arrow_cursor();
    node::on_lose_focus();
}

void text_node::render_editing_(render::pass_list& passes, dyn_arena& arena, const trect<double>& r,
                                const font::font_descr_t& f) const
{
    const double w = r.w, W = font::run_width(glyphs);
    if (std::isnan(scroll_x) && w > 0)
        scroll_x = -std::max(0.0, W - (w - right_margin));
    if (std::isnan(scroll_x))
        return;
    const double x_left = std::min(r.x, r.x + r.w);
    const double left = x_left + corner_radius;
    const double run_start = alignment == 4 && W < w ? x_left + (w - W) / 2 : left + scroll_x;
    const trect<double> line = centred_line_rect_(r, f);
    const double L = f.line_height() * font_size;

    auto glyph_ops = render::make_ops<render::op::stroke_glyph>(arena);
    render_flush_left_(glyph_ops, run_start, left, left + w - right_margin, line.y + line.h);

    auto rects = render::make_ops<render::op::fill_rect>(arena);
    const auto since = std::chrono::system_clock::now() - last_input;
    double beta = 1.0;
    if (since >= opaque_caret_time)
    {
        const auto ms = double(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
        beta = (1 + std::cos(0.005 * ms)) / 2;
    }
    const double caret_y = std::min(r.y, r.y + r.h) + (r.h - L) / 2;
    rects.push_back({float(run_start + pen_(caret)), float(caret_y), 1.0f, float(L),
                     color.with_alpha(std::uint8_t(std::lround(beta * 255)))});
    if (anchor != caret)
    {
        const int lo = std::min(anchor, caret), hi = std::max(anchor, caret);
        const double right_limit = std::max(r.x, r.x + r.w) - 5;
        double glyph_left = 0.0;
        if (!glyphs.empty())
        {
            const auto& g = glyphs[std::min(std::size_t(lo), glyphs.size() - 1)];
            glyph_left = std::size_t(lo) < glyphs.size() ? std::min(g.box.x, g.box.x + g.box.w) : g.pen_end;
        }
        const double sl = std::max(left, run_start + glyph_left);
        double sr = std::max(sl, sl + std::min(w - right_margin, run_start + pen_(hi) - sl));
        sr = std::min(sr, right_limit);
        rects.push_back({float(sl), float(caret_y), float(std::min(right_limit, sr) - sl), float(L), selection_color});
    }
    passes.emplace_back(std::move(rects));
    passes.emplace_back(std::move(glyph_ops));
}

} // namespace kiv
