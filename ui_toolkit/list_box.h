#pragma once
// A scrolling list whose rows (of type T) fill its width: rows 5 points in
// from the left, 10 narrower than the list, 2 points apart. Rows are the
// children of the scroll area's content node. Main thread only.
#include "ui_toolkit/scroll_area.h"

namespace kiv {

template <class T>
class list_box : public node
{
public:
    list_box(kiv::stage& stage, node* parent) : node(stage, parent)
    {
        transform_mode = kiv::transform_mode::relative;
        scroller_ = &add_child<scroll_area>();
        scroller_->enable_horizontal(false);
    }

    scroll_area& scroller() const noexcept { return *scroller_; }
    /// The rows' parent.
    node& rows() const { return scroller_->content(); }

    /// A new row, laid out at the next set_bounds.
    template <class... Args>
    T& add_row(Args&&... args)
    {
        return rows().template add_child<T>(std::forward<Args>(args)...);
    }

    void set_bounds(const trect<double>& r) noexcept override
    {
        node::set_bounds(r);
        const double bw = border_width, cr = corner_radius;
        scroller_->set_bounds({r.x + bw, r.y + cr, r.w - 2 * bw, r.h - 2 * cr});
        double cursor = row_gap;
        for (const auto& row : rows().children)
        {
            const double h = row->bounds().h;
            row->set_bounds({row_inset, cursor, r.w - 2 * row_inset, h});
            const auto b = row->bounds();
            cursor = std::max(b.y + b.h, b.y) + row_gap;
        }
        const auto c = rows().bounds();
        rows().set_bounds({c.x, c.y, r.w, cursor});
    }

    static constexpr double row_inset = 5.0;
    static constexpr double row_gap = 2.0;

private:
    scroll_area* scroller_;
};

} // namespace kiv
