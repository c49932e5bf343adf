#pragma once
// A node whose own rectangle and whose children's rectangles are unknowns of
// a linear constraint system. Its owner adds constraints between the
// variables to `solver`; every frame the layout feeds in the window size,
// solves and applies the rectangles. Main thread only.
#include "ui_toolkit/constraint_vars.h"
#include "ui_toolkit/fluent_node_base.h"
#include "ui_toolkit/simplex_solver.h"

#include <vector>

namespace kiv {

class constraint_layout_node : public fluent_node_base<constraint_layout_node>
{
public:
    constraint_layout_node(kiv::stage& stage, node* parent);
    ~constraint_layout_node() override;

    /// The child starts at (-1, -1) with no size and gets four fresh variables.
    node& add_child_node(std::shared_ptr<node>&& child) override;
    node& insert_child_node(int index, std::shared_ptr<node>&& child) override;
    /// The child's variables go; constraints that mention them stay in the solver.
    std::shared_ptr<node> remove_child(node* child) override;

    /// Feeds the window size in, solves, and applies the rectangles. A system whose
    /// required constraints do not fit the window, or a fault of the solver, keeps
    /// the last layout and reports the failure to the stage once.
    void on_update() override;

    cassowary::simplex_solver solver;
    var::size window_size;
    var::rect layout_rect;
    std::vector<var::node> child_vars;

private:
    cassowary::constraint window_width_constraint;
    cassowary::constraint window_height_constraint;
    bool failure_reported_ = false;
};

} // namespace kiv
