#pragma once
// A column of tab buttons on the left and, to its right, one scrolling page
// per tab, of which only the active one shows its content. Main thread only.
#include "ui_toolkit/scroll_area.h"
#include "ui_toolkit/text_node.h"
#include "ui_toolkit/text_toggle_button.h"

#include <string>
#include <vector>

namespace kiv {

class left_tabs_view : public node
{
public:
    left_tabs_view(kiv::stage& stage, node* parent);

    /// Adds a tab named `name` with a page holding a new T; the first tab stays active.
    template <class T>
    T& tab(const std::string& name)
    {
        add_tab_button_(name);
        auto& page = page_area().add_child<scroll_area>();
        T& content = page.content().add_child<T>();
        activate_tab(0);
        return content;
    }

    /// Shows page `index` and marks its button.
    void activate_tab(int index);
    void set_bounds(const trect<double>& r) noexcept override;

    node& tab_column() const { return *children.at(0); }
    node& page_area() const { return *children.at(1); }
    text_toggle_button& button(int index) const;
    scroll_area& page(int index) const;

    kiv::color shade_color = 0xff272e38u;
    kiv::color text_color = 0xff7589a0u;

    static constexpr double column_width = 245;
    static constexpr double page_top = 25;

private:
    void add_tab_button_(const std::string& name);
};

} // namespace kiv
