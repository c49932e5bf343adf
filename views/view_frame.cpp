#include "views/view_frame.h"

#include "ui_toolkit/constraint_layout_node.h"

namespace views {

void frame_view(kiv::constraint_layout_node& root, double top, double right_margin, double width)
{
    using kiv::cassowary::linear_expression;
    auto& solver = root.solver;
    auto& view = root.layout_rect;
    const auto& window = root.window_size;
    solver.add_constraint(view.x() >= 30.0);
    solver.add_constraint(view.y() == top);
    solver.add_constraint(view.x() + view.w() <= linear_expression(window.w) - right_margin);
    solver.add_constraint(view.h() == linear_expression(window.h) - 60.0);
    // Centred: the left margin equals the right one.
    solver.add_constraint(view.x() == linear_expression(window.w) - (view.x() + view.w()));
    solver.add_constraint((view.w() == width).with(kiv::cassowary::strength::medium(), 1.0));
}

} // namespace views
