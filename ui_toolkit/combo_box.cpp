#include "ui_toolkit/combo_box.h"

#include "ui_toolkit/glyph_layout.h"
#include "ui_toolkit/list_box.h"
#include "ui_toolkit/popup_background.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>

namespace kiv {
namespace {
constexpr kiv::icon drop_down_arrow {0xE5C5};
constexpr double arrow_size = 18;
} // namespace

combo_box::combo_box(kiv::stage& stage, node* parent) : node(stage, parent)
{
    transform_mode = kiv::transform_mode::relative;
    arrow_ = &add_child<text_button>();
    arrow_->icon(drop_down_arrow);
    arrow_->font_size = arrow_size;
    arrow_->transform_mode = kiv::transform_mode::relative;
    arrow_->apply_look(text_button::normal);
    arrow_->on_click = [this] { pop_up_menu(); };
    label_ = &add_child<text_node>();
    label_->transform_mode = kiv::transform_mode::relative;
    set_bounds({0, 0, 118, 25});
}

combo_box::~combo_box() = default;

combo_box& combo_box::selection(int i)
{
    if (items_.empty() && i == 0)
        label_->text("", true);
    else
        label_->text(items_.at(std::size_t(i)), true);
    return *this;
}

combo_box& combo_box::style(const kiv::color& c, const kiv::color& fill, const kiv::color& hover_fill,
                            const kiv::color& pressed_fill, double radius)
{
    border_base = c;
    border_color = c;
    border_width = 1;
    fill_color = fill;
    corner_radius = radius;
    label_->color = c;
    arrow_->border_width = 1;
    arrow_->corner_radius = radius;
    arrow_->fill_colors(fill, hover_fill, pressed_fill);
    arrow_->text_colors(c, hover_shade(c), pressed_shade(c));
    arrow_->text_by_state[3] = pressed_shade(c);
    arrow_->border_colors(c, hover_shade(c), pressed_shade(c));
    arrow_->apply_look(arrow_->state);
    return *this;
}

void combo_box::set_bounds(const trect<double>& r) noexcept
{
    node::set_bounds(r);
    label_->set_bounds({5, 0, r.w - 23, r.h});
    arrow_->set_bounds({r.w - arrow_size, 0, arrow_size, r.h});
}

void combo_box::on_mouse_enter(const event& e)
{
    arrow_->on_mouse_enter(e);
    border_color = hover_shade(border_base);
    e.handled = true;
}

void combo_box::on_mouse_exit(const event& e)
{
    arrow_->on_mouse_exit(e);
    border_color = border_base;
    e.handled = true;
}

void combo_box::on_mouse_down(const event& e)
{
    arrow_->on_mouse_down(e);
    border_color = pressed_shade(border_base);
    e.handled = true;
}

void combo_box::on_mouse_up(const event& e)
{
    arrow_->on_mouse_up(e);
    border_color = border_base;
    e.handled = true;
}

void combo_box::on_mouse_click(const event& e)
{
    arrow_->on_mouse_click(e);
    e.handled = true;
}

void combo_box::pop_up_menu()
{
    auto backdrop = stage_ptr->make_popup();
    auto& list = backdrop->add_child<list_box<text_button>>();
    list.transform_mode = kiv::transform_mode::absolute;

    const font::font_descr_t* f = stage_ptr->font_library.find_font(label_->font_name);
    double widest = 0;
    std::vector<font::glyph_descr> glyphs;
    if (f != nullptr)
        for (const auto& item : items_)
        {
            font::inplace::glyph_descrs(glyphs, item, *f, item_size, 1, 1);
            widest = std::max(widest, font::run_width(glyphs));
        }
    const trect<double> own = local_to_global(bounds());
    const double width = std::max(widest + 4, own.w);
    const double line = f != nullptr ? f->line_height() * label_->font_size : 0.0;
    const auto n = double(items_.size());
    const double height = std::min(n * (line + 2) + (items_.size() == 1 ? 8 : 4), max_list_height);

    list.border_width = border_width;
    list.border_color = border_color;
    list.fill_color = colors::black;
    list.corner_radius = 5;
    list.scroller().capture_scroll = true;
    list.set_bounds({std::min(own.x, own.x + own.w), std::max(own.y, own.y + own.h), width, height});

    const std::weak_ptr<popup_background> weak_backdrop = backdrop;
    const auto select = on_select;
    for (std::size_t i = 0; i < items_.size(); ++i)
    {
        auto& row = list.add_row();
        row.transform_mode = kiv::transform_mode::relative;
        row.set_bounds({0, 0, 100, item_size});
        list.set_bounds(list.bounds());
        row.label = items_[i];
        row.font_size = item_size;
        row.glyphs.clear();
        row.fill_colors(colors::black, colors::qv_purple, colors::white);
        row.text_colors(colors::white, colors::black, colors::black);
        row.text_by_state[3] = pressed_shade(colors::white);
        row.apply_look(text_button::normal);
        row.state = text_button::normal;
        row.on_click = [this, i, select, weak_backdrop] {
            if (select && select(int(i)))
                selection(int(i));
            if (auto b = weak_backdrop.lock())
                b->close();
        };
    }
}

} // namespace kiv
