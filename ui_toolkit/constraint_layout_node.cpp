#include "ui_toolkit/constraint_layout_node.h"

#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

#include <algorithm>

namespace kiv {

constraint_layout_node::constraint_layout_node(kiv::stage& stage, node* parent)
    : fluent_node_base(stage, parent), window_width_constraint(window_size.w == 0.0),
      window_height_constraint(window_size.h == 0.0)
{
    solver.add_constraint(window_width_constraint);
    solver.add_constraint(window_height_constraint);
}

constraint_layout_node::~constraint_layout_node() = default;

node& constraint_layout_node::add_child_node(std::shared_ptr<node>&& child)
{
    child->set_bounds({-1.0, -1.0, 0.0, 0.0});
    child_vars.emplace_back();
    return node::add_child_node(std::move(child));
}

node& constraint_layout_node::insert_child_node(int index, std::shared_ptr<node>&& child)
{
    child->set_bounds({-1.0, -1.0, 0.0, 0.0});
    const auto at = std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(child_vars.size()));
    child_vars.insert(child_vars.begin() + at, var::node {});
    return node::insert_child_node(int(at), std::move(child));
}

std::shared_ptr<node> constraint_layout_node::remove_child(node* child)
{
    const auto found = std::find_if(children.begin(), children.end(),
                                    [child](const auto& c) { return c.get() == child; });
    if (found == children.end())
        return nullptr;
    const auto index = std::size_t(found - children.begin());
    if (index < child_vars.size())
        child_vars.erase(child_vars.begin() + std::ptrdiff_t(index));
    return node::remove_child(child);
}

void constraint_layout_node::on_update()
{
    const tsize<double> window = stage_ptr != nullptr ? stage_ptr->window_content_size() : tsize<double> {};
    window_size.w.change_value(window.w);
    window_size.h.change_value(window.h);
    try
    {
        for (auto [old_constraint, value] :
             {std::pair {&window_width_constraint, window.w}, std::pair {&window_height_constraint, window.h}})
        {
            const cassowary::variable& v = old_constraint == &window_width_constraint ? window_size.w : window_size.h;
            auto replacement = (v == value);
            solver.remove_constraint(*old_constraint);
            try
            {
                solver.add_constraint(replacement);
                *old_constraint = replacement;
            }
            catch (const cassowary::required_failure&)
            {
                // The view's required constraints do not fit this window: keep the last layout.
                solver.add_constraint(*old_constraint);
                throw;
            }
        }
        solver.solve();
        failure_reported_ = false;
    }
    catch (const std::exception& e) // a required failure or a fault of the solver
    {
        if (!failure_reported_ && stage_ptr != nullptr)
            stage_ptr->report_exception(e);
        failure_reported_ = true;
        return;
    }
    set_bounds(layout_rect.value());
    for (std::size_t i = 0; i < children.size() && i < child_vars.size(); ++i)
        if (children[i])
            children[i]->set_bounds(child_vars[i].value());
}

} // namespace kiv
