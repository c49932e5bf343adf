#pragma once
// A drop-down choice: shows the chosen item with an arrow; a click opens a
// pop-up list of every item under it; choosing one asks on_select and, when
// it agrees, shows that item. Main thread only.
#include "ui_toolkit/node.h"

#include <boost/lexical_cast.hpp>

#include <functional>
#include <string>
#include <vector>

namespace kiv {

class text_button;
class text_node;

class combo_box : public node
{
public:
    combo_box(kiv::stage& stage, node* parent);
    ~combo_box() override;

    /// Replaces the items with the range's elements as text, then shows the first.
    template <class Range>
    combo_box& items(const Range& range)
    {
        items_.clear();
        for (const auto& element : range)
            items_.push_back(boost::lexical_cast<std::string>(element));
        return selection(0);
    }
    const std::vector<std::string>& items() const noexcept { return items_; }

    /// Shows item i (the empty text without items); std::out_of_range outside them.
    combo_box& selection(int i);
    /// The look: border and label in `style_colour`, a transparent fill, radius 5.
    combo_box& style(const kiv::color& style_colour, const kiv::color& fill, const kiv::color& hover_fill,
                     const kiv::color& pressed_fill, double radius);
    /// Opens the list of items under the combo box.
    void pop_up_menu();

    void set_bounds(const trect<double>& r) noexcept override;
    void on_mouse_enter(const event& e) override;
    void on_mouse_exit(const event& e) override;
    void on_mouse_down(const event& e) override;
    void on_mouse_up(const event& e) override;
    void on_mouse_click(const event& e) override;

    text_button& arrow() const noexcept { return *arrow_; }
    text_node& label() const noexcept { return *label_; }

    std::function<bool(int)> on_select;
    kiv::color border_base = colors::transparent;

    static constexpr double item_size = 13;
    static constexpr double max_list_height = 200;

private:
    std::vector<std::string> items_;
    text_button* arrow_;
    text_node* label_;
};

} // namespace kiv
