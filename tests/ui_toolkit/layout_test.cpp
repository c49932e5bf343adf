#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"

#include "ui_toolkit/constraint_layout_node.h"
#include "ui_toolkit/flow_layout.h"
#include "ui_toolkit/text_node.h"

#include <gtest/gtest.h>

using namespace kiv;
using namespace kiv::cassowary;

namespace {

struct layout_fixture : testing::Test
{
    std::unique_ptr<stage> s = test::make_stage(800, 600);
    node& root = test::install_root(*s);
    std::vector<std::string> reported;

    void SetUp() override
    {
        s->exception_handler([this](const std::exception& e) { reported.push_back(e.what()); });
    }

    flow_layout& make_flow(flow_layout::direction d, double padding = 5.0)
    {
        auto& f = root.add_child<flow_layout>();
        f.orientation = d;
        f.padding = padding;
        return f;
    }

    // Sizes are set before the attach: a column builds its constraints when a child
    // arrives and keeps them until the next attach or removal.
    node& sized(flow_layout& f, std::optional<tsize<double>> min, std::optional<tsize<double>> max = {},
                std::optional<tsize<double>> preferred = {})
    {
        auto c = std::make_shared<node>(*s, &f);
        c->min_size = min;
        c->max_size = max;
        c->preferred_size = preferred;
        return f.add_child_node(std::move(c));
    }
};

} // namespace

TEST_F(layout_fixture, row_fits_then_grows)
{
    auto& row = make_flow(flow_layout::direction::horizontal);
    node& a = sized(row, tsize<double> {40, 10});
    node& b = sized(row, tsize<double> {40, 20});
    row.set_bounds({0, 0, 100, 30});
    EXPECT_EQ(a.bounds(), (trect<double> {0, 10, 50, 10})) << "the first child without a maximum takes the spare 10";
    EXPECT_EQ(b.bounds(), (trect<double> {55, 5, 40, 20}));

    a.max_size = tsize<double> {40, 10};
    b.max_size = tsize<double> {42, 20};
    row.do_update();
    EXPECT_EQ(a.bounds().w, 40) << "equal minimum and maximum: no growth";
    EXPECT_EQ(b.bounds(), (trect<double> {45, 5, 42, 20})) << "leftover room stays empty on the right";
}

TEST_F(layout_fixture, row_hides_everything_after_the_first_child_that_does_not_fit)
{
    auto& row = make_flow(flow_layout::direction::horizontal);
    node& a = sized(row, tsize<double> {60, 10});
    node& b = sized(row, tsize<double> {50, 10});
    node& c = sized(row, tsize<double> {1, 10});
    node& edge = sized(row, tsize<double> {0, 0});
    row.set_bounds({0, 0, 100, 10});
    EXPECT_TRUE(a.visible);
    EXPECT_FALSE(b.visible);
    EXPECT_FALSE(c.visible) << "even a narrow later child stays hidden";
    EXPECT_FALSE(edge.visible);
    EXPECT_EQ(b.bounds().w, 0);

    auto& exact = make_flow(flow_layout::direction::horizontal);
    node& fits = sized(exact, tsize<double> {100, 10}, tsize<double> {100, 10});
    exact.set_bounds({0, 0, 100, 10});
    EXPECT_TRUE(fits.visible) << "a child ending exactly at the right edge is shown";
}

TEST_F(layout_fixture, removing_a_child_keeps_the_others_gaps_and_direct_attaches_get_one)
{
    auto& row = make_flow(flow_layout::direction::horizontal);
    row.add_child_with_padding<node>(1.0).min_size = tsize<double> {10, 10};
    node& second = row.add_child_with_padding<node>(2.0);
    second.min_size = tsize<double> {10, 10};
    node& third = row.add_child_with_padding<node>(3.0);
    third.min_size = tsize<double> {10, 10};
    third.max_size = tsize<double> {10, 10};
    row.remove_child(&second);
    EXPECT_EQ(row.paddings, (std::vector<double> {1.0, 3.0}));

    // Attached without a gap of its own: the layout's padding keeps the list in step.
    auto direct = std::make_shared<node>(*s, &row);
    direct->min_size = tsize<double> {10, 10};
    row.insert_child_node(0, std::move(direct));
    row.add_child_node(std::make_shared<node>(*s, &row));
    EXPECT_EQ(row.paddings.size(), row.children.size());
    EXPECT_NO_THROW(row.set_bounds({0, 0, 300, 10}));
}

TEST_F(layout_fixture, column_places_maximum_sizes_centred_from_the_top)
{
    // The edit-mode panel: a column of equal buttons with a 10-point gap.
    auto& column = make_flow(flow_layout::direction::vertical, 10.0);
    std::vector<node*> buttons;
    for (int i = 0; i < 3; ++i)
        buttons.push_back(&sized(column, tsize<double> {20, 20}, tsize<double> {40, 40}));
    column.set_bounds({100, 50, 60, 400});
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(buttons[std::size_t(i)]->bounds(), (trect<double> {110, 50 + 50.0 * i, 40, 40})) << i;
        EXPECT_TRUE(buttons[std::size_t(i)]->visible);
    }

    // Too short: the later buttons give way first, none below its minimum.
    column.set_bounds({100, 50, 60, 100});
    EXPECT_DOUBLE_EQ(buttons[0]->bounds().h, 30);
    EXPECT_DOUBLE_EQ(buttons[1]->bounds().h, 20);
    EXPECT_DOUBLE_EQ(buttons[2]->bounds().h, 20);
    EXPECT_TRUE(buttons[2]->visible);

    column.set_bounds({100, 50, 60, 70});
    EXPECT_DOUBLE_EQ(buttons[0]->bounds().h, 20);
    EXPECT_TRUE(buttons[1]->visible);
    EXPECT_FALSE(buttons[2]->visible) << "a child whose bottom lies below the layout is hidden";
}

TEST_F(layout_fixture, column_minimums_hold_when_nothing_fits)
{
    auto& column = make_flow(flow_layout::direction::vertical);
    node& a = sized(column, tsize<double> {10, 30});
    node& b = sized(column, tsize<double> {10, 30}, {}, tsize<double> {10, 35});
    column.set_bounds({0, 0, 10, 20});
    EXPECT_GE(a.bounds().h, 30);
    EXPECT_GE(b.bounds().h, 30);
    EXPECT_TRUE(!a.visible && !b.visible);
}

TEST_F(layout_fixture, an_empty_column_is_left_alone)
{
    // Laid out with no children, a column builds no constraints and places nothing.
    auto& column = make_flow(flow_layout::direction::vertical);
    EXPECT_NO_THROW(column.set_bounds({0, 0, 100, 100}));
    EXPECT_TRUE(column.constraints.empty());
    EXPECT_EQ(column.solver.constraint_count(), 0u);
    EXPECT_EQ(column.bounds(), (trect<double> {0, 0, 100, 100}));
    node& only = sized(column, tsize<double> {5, 5}, tsize<double> {5, 5});
    const auto kept = column.remove_child(&only);
    only.set_bounds({7, 8, 9, 10});
    only.visible = false;
    const auto constraints = column.constraints.size();
    EXPECT_NO_THROW(column.set_bounds({0, 0, 100, 50}));
    EXPECT_EQ(column.constraints.size(), constraints) << "nothing rebuilt";
    EXPECT_TRUE(column.dirty) << "still to be rebuilt when a child comes";
    EXPECT_EQ(only.bounds(), (trect<double> {7, 8, 9, 10})) << "the removed child is not placed";
    EXPECT_FALSE(only.visible);
    EXPECT_EQ(column.bounds(), (trect<double> {0, 0, 100, 50}));
    EXPECT_TRUE(reported.empty());
}

TEST_F(layout_fixture, deferred_layouts_wait_for_the_frame_while_visible)
{
    auto& row = make_flow(flow_layout::direction::horizontal);
    row.deferred = true;
    node& a = sized(row, tsize<double> {10, 10});
    row.set_bounds({0, 0, 100, 10});
    EXPECT_EQ(a.bounds(), (trect<double> {})) << "nothing moves before the frame";
    row.visible = false;
    kiv::detail::impl_of(*s).update();
    EXPECT_EQ(a.bounds(), (trect<double> {}));
    row.visible = true;
    kiv::detail::impl_of(*s).update();
    EXPECT_DOUBLE_EQ(a.bounds().w, 95) << "the child without a maximum took the spare room";
}

TEST_F(layout_fixture, preference_row_of_label_and_buttons)
{
    auto& row = make_flow(flow_layout::direction::horizontal, 8.0);
    auto& label = row.add_child<text_node>();
    label.text("Plugins").shrink_to_fit();
    node& scan = sized(row, tsize<double> {60, 20}, tsize<double> {60, 20});
    row.set_bounds({20, 0, 300, 30});
    EXPECT_DOUBLE_EQ(label.bounds().x, 20);
    EXPECT_DOUBLE_EQ(label.bounds().w, 49 + 10);
    EXPECT_DOUBLE_EQ(scan.bounds().x, 20 + 59 + 8);
    EXPECT_DOUBLE_EQ(scan.bounds().y, 5);
}

TEST_F(layout_fixture, constraint_layout_follows_the_window_every_frame)
{
    auto made = std::make_shared<constraint_layout_node>(*s, &root);
    auto& layout = *made;
    root.add_child_node(std::move(made));
    node& a = layout.add_child<node>();
    EXPECT_EQ(a.bounds(), (trect<double> {-1, -1, 0, 0}));
    kiv::detail::impl_of(*s).update();
    EXPECT_EQ(layout.bounds(), (trect<double> {}));
    EXPECT_EQ(a.bounds(), (trect<double> {})) << "unbound variables solve to 0";

    // The about view's shape: a centred panel 30 points in from the sides.
    layout.solver.add_constraint(layout.layout_rect.x() >= 30.0);
    layout.solver.add_constraint(layout.layout_rect.w() >= 100.0);
    layout.solver.add_constraint(layout.layout_rect.x() + layout.layout_rect.w() == linear_expression(layout.window_size.w) - 30.0);
    layout.solver.add_constraint(layout.layout_rect.y() == 20.0);
    layout.solver.add_constraint(layout.layout_rect.h() == linear_expression(layout.window_size.h) - 40.0);
    layout.solver.add_constraint((layout.layout_rect.x() == 30.0).with(strength::weak()));
    auto& v = layout.child_vars.back();
    layout.solver.add_constraint(v.x() == linear_expression(layout.layout_rect.x()) + 10.0);
    layout.solver.add_constraint(v.y() == linear_expression(layout.layout_rect.y()) + 10.0);
    layout.solver.add_constraint(v.w() == linear_expression(layout.layout_rect.w()) - 20.0);
    layout.solver.add_constraint(v.h() == 25.0);
    kiv::detail::impl_of(*s).update();
    EXPECT_EQ(layout.bounds(), (trect<double> {30, 20, 740, 560}));
    EXPECT_EQ(a.bounds(), (trect<double> {40, 30, 720, 25}));
    kiv::detail::impl_of(*s).content_resized({1000, 700});
    kiv::detail::impl_of(*s).update();
    EXPECT_EQ(layout.bounds(), (trect<double> {30, 20, 940, 660}));

    kiv::detail::impl_of(*s).content_resized({50, 700}); // the required x >= 30 no longer fits
    kiv::detail::impl_of(*s).update();
    EXPECT_EQ(layout.bounds(), (trect<double> {30, 20, 940, 660})) << "the last layout is kept";
    EXPECT_EQ(reported.size(), 1u);
    kiv::detail::impl_of(*s).update();
    EXPECT_EQ(reported.size(), 1u) << "reported once, not every frame";
}

TEST_F(layout_fixture, constraint_layout_children_keep_their_variables)
{
    auto made = std::make_shared<constraint_layout_node>(*s, &root);
    auto& layout = *made;
    root.add_child_node(std::move(made));
    std::vector<node*> kids;
    for (int i = 0; i < 3; ++i)
    {
        kids.push_back(&layout.add_child<node>());
        layout.solver.add_constraint(layout.child_vars.back().x() == double(i * 100));
    }
    layout.remove_child(kids[1]);
    auto first = std::make_shared<node>(*s, &layout);
    node* inserted = first.get();
    layout.insert_child_node(0, std::move(first));
    layout.solver.add_constraint(layout.child_vars.front().x() == 7.0);
    kiv::detail::impl_of(*s).update();
    EXPECT_EQ(inserted->bounds().x, 7);
    EXPECT_EQ(kids[0]->bounds().x, 0);
    EXPECT_EQ(kids[2]->bounds().x, 200);
}
