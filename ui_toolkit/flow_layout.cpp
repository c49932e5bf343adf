#include "ui_toolkit/flow_layout.h"

#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <algorithm>

namespace kiv {
namespace {
constexpr double unbounded_width = 10000.0;
} // namespace

flow_layout::flow_layout(kiv::stage& stage, node* parent) : fluent_node_base(stage, parent) {}

flow_layout::~flow_layout() = default;

node& flow_layout::add_child_node(std::shared_ptr<node>&& child)
{
    dirty = true;
    // add_child recorded the gap already; a child attached directly gets the default.
    if (paddings.size() <= children.size())
        paddings.push_back(padding);
    node& attached = node::add_child_node(std::move(child));
    if (!deferred)
        guarded_update_();
    return attached;
}

node& flow_layout::insert_child_node(int index, std::shared_ptr<node>&& child)
{
    dirty = true;
    const auto at = std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(children.size()));
    paddings.insert(paddings.begin() + std::min<std::ptrdiff_t>(at, std::ptrdiff_t(paddings.size())), padding);
    node& attached = node::insert_child_node(int(at), std::move(child));
    if (!deferred)
        guarded_update_();
    return attached;
}

std::shared_ptr<node> flow_layout::remove_child(node* child)
{
    const auto found = std::find_if(children.begin(), children.end(),
                                    [child](const auto& c) { return c.get() == child; });
    if (found == children.end())
        return nullptr;
    const auto index = std::size_t(found - children.begin());
    if (index < paddings.size())
        paddings.erase(paddings.begin() + std::ptrdiff_t(index));
    dirty = true;
    auto removed = node::remove_child(child);
    if (!deferred)
        guarded_update_();
    return removed;
}

void flow_layout::set_bounds(const trect<double>& r) noexcept
{
    node::set_bounds(r);
    if (!deferred)
        guarded_update_();
}

void flow_layout::on_update()
{
    if (deferred && visible)
        guarded_update_();
}

void flow_layout::guarded_update_() noexcept
{
    try
    {
        do_update();
    }
    catch (const std::exception& e)
    {
        if (stage_ptr != nullptr)
            stage_ptr->report_exception(e);
    }
}

void flow_layout::do_update()
{
    const trect<double> b = bounds();
    if (b.w < 0)
        return;
    const double left = std::min(b.x, b.x + b.w), right = std::max(b.x, b.x + b.w);
    const double top = std::min(b.y, b.y + b.h), bottom = std::max(b.y, b.y + b.h);
    if (orientation == direction::horizontal)
        lay_out_row_(left, right, top, b.h);
    else
        lay_out_column_(left, top, bottom, b.w, b.h);
}

void flow_layout::lay_out_row_(double left, double right, double top, double h)
{
    const auto min_of = [](const node& c) { return c.min_size.value_or(tsize<double> {}); };
    double cursor = left;
    bool overflowed = false;
    for (std::size_t i = 0; i < children.size(); ++i)
    {
        node& c = *children[i];
        const auto [mw, mh] = min_of(c);
        const bool shown = !overflowed && cursor + mw <= right;
        c.visible = shown;
        const double width = shown ? mw : 0.0;
        c.set_bounds({cursor, top + (h - mh) * 0.5, width, mh});
        cursor += width + padding_of_(i);
        if (!shown)
            overflowed = true;
    }
    if (children.empty() || cursor >= right)
        return;

    double spare = right - cursor;
    cursor = left;
    for (std::size_t i = 0; i < children.size(); ++i)
    {
        node& c = *children[i];
        const auto [mw, mh] = min_of(c);
        const double maxw = c.max_size ? c.max_size->w : unbounded_width;
        const double growth = maxw - mw;
        if (growth <= spare)
        {
            c.set_bounds({cursor, top + (h - mh) * 0.5, maxw, mh});
            spare -= growth;
            cursor += maxw + padding_of_(i);
            continue;
        }
        if (c.visible)
            c.set_bounds({cursor, top + (h - mh) * 0.5, mw + spare, mh});
        cursor += mw + spare + padding_of_(i);
        for (std::size_t j = i + 1; j < children.size(); ++j)
        {
            node& later = *children[j];
            const auto [lw, lh] = min_of(later);
            if (later.visible)
                later.set_bounds({cursor, top + (h - lh) * 0.5, lw, lh});
            cursor += lw + padding_of_(j);
        }
        return;
    }
}

void flow_layout::rebuild_column_()
{
    using namespace cassowary;
    for (const auto& c : constraints)
        solver.remove_constraint(c);
    constraints.clear();
    widths.clear();
    heights.clear();
    length_sum = linear_expression();

    const std::size_t n = children.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const node& c = *children[i];
        // A child's variables start at its preferred size, else at its maximum.
        const auto start = c.preferred_size ? *c.preferred_size : c.max_size.value_or(tsize<double> {});
        widths.emplace_back(start.w);
        heights.emplace_back(start.h);
        if (c.preferred_size)
        {
            constraints.push_back(stay_constraint(widths.back(), strength::weak(), 1.0));
            constraints.push_back(stay_constraint(heights.back(), strength::weak(), 1.0));
        }
        if (c.max_size)
        {
            constraints.push_back(widths.back() <= c.max_size->w);
            constraints.push_back(heights.back() <= c.max_size->h);
            if (!c.preferred_size)
            {
                // Earlier children hold on to their size harder than later ones.
                const double weight = double(2 * n - i);
                constraints.push_back(stay_constraint(widths.back(), strength::weak(), weight));
                constraints.push_back(stay_constraint(heights.back(), strength::weak(), weight));
            }
        }
        if (c.min_size)
        {
            constraints.push_back(widths.back() >= c.min_size->w);
            constraints.push_back(heights.back() >= c.min_size->h);
        }
        length_sum += linear_expression(heights.back());
        length_sum.constant += padding_of_(i);
    }
    constraints.push_back(stay_constraint(available_length, strength::weak(), 1.0));
    constraints.push_back((content_length <= linear_expression(available_length)).with(strength::medium(), 1.0));
    constraints.push_back((content_length - length_sum == 0.0).with(strength::weak(), double(3 * n)));
    for (const auto& c : constraints)
        solver.add_constraint(c);
    solver.suggest(available_length, bounds().h).solve();
    dirty = false;
}

void flow_layout::lay_out_column_(double left, double top, double bottom, double w, double h)
{
    // An empty column has nothing to place (and its sum equation would weigh 0).
    if (children.empty())
        return;
    if (dirty)
        rebuild_column_();
    for (std::size_t i = 0; i < children.size(); ++i)
    {
        const node& c = *children[i];
        if (c.preferred_size)
        {
            solver.suggest(widths[i], c.preferred_size->w);
            solver.suggest(heights[i], c.preferred_size->h);
        }
        else if (c.max_size)
        {
            solver.suggest(widths[i], c.max_size->w);
            solver.suggest(heights[i], c.max_size->h);
        }
    }
    solver.suggest(available_length, h).solve();
    double cursor = top;
    for (std::size_t i = 0; i < children.size(); ++i)
    {
        node& c = *children[i];
        const double wi = widths[i].value(), hi = heights[i].value();
        c.set_bounds({left + (w - wi) * 0.5, cursor, wi, hi});
        c.visible = cursor + hi <= bottom;
        cursor += hi + padding_of_(i);
    }
}

} // namespace kiv
