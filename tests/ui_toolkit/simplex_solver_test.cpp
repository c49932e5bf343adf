#include "ui_toolkit/simplex_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace kiv::cassowary;

TEST(simplex_solver, required_equations_and_inequalities)
{
    simplex_solver solver;
    variable x, y;
    solver.add_constraint(x + y == 10.0);
    solver.add_constraint(x >= 7.0);
    solver.add_constraint(y >= 1.0);
    solver.add_constraint((x == 100.0).with(strength::weak()));
    EXPECT_DOUBLE_EQ(x.value(), 9.0) << "x pulled up weakly until y hits its minimum";
    EXPECT_DOUBLE_EQ(y.value(), 1.0);
}

TEST(simplex_solver, stronger_and_heavier_constraints_win)
{
    simplex_solver solver;
    variable w;
    const auto weak_wide = (w == 200.0).with(strength::weak(), 1.0);
    const auto medium_narrow = (w == 50.0).with(strength::medium());
    solver.add_constraint(weak_wide).add_constraint(medium_narrow);
    EXPECT_DOUBLE_EQ(w.value(), 50.0);
    solver.remove_constraint(medium_narrow);
    EXPECT_DOUBLE_EQ(w.value(), 200.0) << "incremental removal restores the weaker wish";

    simplex_solver weights;
    variable v;
    weights.add_constraint((v == 10.0).with(strength::weak(), 2.0));
    weights.add_constraint((v == 20.0).with(strength::weak(), 5.0));
    EXPECT_DOUBLE_EQ(v.value(), 20.0);
}

TEST(simplex_solver, unsatisfiable_required_constraints_fail_and_change_nothing)
{
    simplex_solver solver;
    variable x;
    solver.add_constraint(x >= 10.0);
    EXPECT_THROW(solver.add_constraint(x <= 5.0), required_failure);
    EXPECT_EQ(solver.constraint_count(), 1u);
    EXPECT_DOUBLE_EQ(x.value(), 10.0);
    solver.add_constraint(x <= 20.0); // the solver still works
    EXPECT_DOUBLE_EQ(x.value(), 10.0);
}

TEST(simplex_solver, zero_weight_is_rejected)
{
    variable x;
    try
    {
        constraint c(x - 1.0, relation::equal, strength::weak(), 0.0);
        FAIL() << "accepted a zero weight";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "constraint weight cannot be zero");
    }
}

TEST(simplex_solver, suggestions_move_a_variable_and_stays_keep_it_there)
{
    simplex_solver solver;
    variable left(0.0), width(100.0), right;
    // Stays first: a variable that enters the tableau unanchored reads 0.
    solver.add_constraint(stay_constraint(left));
    solver.add_constraint(stay_constraint(width));
    solver.add_constraint(right == left + width);
    EXPECT_DOUBLE_EQ(right.value(), 100.0);

    solver.suggest(width, 150.0);
    EXPECT_DOUBLE_EQ(width.value(), 150.0);
    EXPECT_DOUBLE_EQ(right.value(), 150.0);
    EXPECT_DOUBLE_EQ(left.value(), 0.0);

    solver.suggest(right, 400.0); // either stay may give way; the sum must hold
    EXPECT_DOUBLE_EQ(right.value(), 400.0);
    EXPECT_DOUBLE_EQ(left.value() + width.value(), 400.0);
    const double kept_left = left.value();
    solver.add_constraint((left == -1000.0).with(strength::weak(), 0.5));
    EXPECT_DOUBLE_EQ(left.value(), kept_left) << "the re-anchored stay outweighs a lighter wish";
}

TEST(simplex_solver, a_column_gives_way_by_its_weights)
{
    // Two heights with weak stays weighted 4 and 3 (2n - i), content = sum at weak 3n,
    // content <= available at medium: the lighter (later) height shrinks first.
    simplex_solver solver;
    variable h0(40.0), h1(40.0), content, available;
    solver.add_constraint(stay_constraint(h0, strength::weak(), 4.0));
    solver.add_constraint(stay_constraint(h1, strength::weak(), 3.0));
    solver.add_constraint(h0 >= 10.0).add_constraint(h1 >= 10.0);
    solver.add_constraint(stay_constraint(available));
    solver.add_constraint((content <= linear_expression(available)).with(strength::medium()));
    solver.add_constraint((content - (h0 + h1) == 0.0).with(strength::weak(), 6.0));
    solver.suggest(available, 60.0).solve();
    EXPECT_DOUBLE_EQ(h0.value(), 40.0);
    EXPECT_DOUBLE_EQ(h1.value(), 20.0);
    EXPECT_DOUBLE_EQ(content.value(), 60.0);

    solver.suggest(available, 200.0).solve();
    EXPECT_DOUBLE_EQ(h1.value(), 20.0) << "a height that gave way keeps its new value";
}

TEST(simplex_solver, unbound_variables_read_zero_and_removed_ones_keep_their_value)
{
    simplex_solver solver;
    variable a(5.0), b;
    const auto c = (a + b == 8.0);
    solver.add_constraint(c);
    EXPECT_DOUBLE_EQ(a.value() + b.value(), 8.0);
    solver.remove_constraint(c);
    const double kept = a.value();
    solver.solve();
    EXPECT_DOUBLE_EQ(a.value(), kept) << "a variable the solver no longer knows is left alone";
    solver.add_constraint(a == 3.0);
    EXPECT_DOUBLE_EQ(a.value(), 3.0);
}

TEST(simplex_solver, many_adds_and_removes_stay_consistent)
{
    // Replacing two required window equations every frame, as the constraint layout does.
    simplex_solver solver;
    variable window, x, w;
    auto window_eq = (window == 0.0);
    solver.add_constraint(window_eq);
    solver.add_constraint(x >= 30.0);
    solver.add_constraint(x + w <= linear_expression(window) - 30.0);
    solver.add_constraint((w == 10000.0).with(strength::weak()));
    for (double size : {800.0, 1000.0, 640.0, 1200.0})
    {
        solver.remove_constraint(window_eq);
        window_eq = (window == size);
        solver.add_constraint(window_eq).solve();
        EXPECT_DOUBLE_EQ(x.value(), 30.0) << size;
        EXPECT_DOUBLE_EQ(w.value(), size - 60.0) << size;
    }
}

namespace {

/// What a solution leaves unmet: the weighted error of each strength (strong,
/// medium, weak) in that strength's own units, and the worst error of a required one.
struct judged
{
    double errors[3] = {0.0, 0.0, 0.0};
    double worst_required = 0.0;
};

judged judge(const std::vector<constraint>& constraints)
{
    judged j;
    for (const auto& c : constraints)
    {
        const double e = c.expression().evaluate();
        const double error = c.relation() == relation::equal ? std::abs(e)
                             : c.relation() == relation::less_or_equal ? std::max(0.0, e)
                                                                       : std::max(0.0, -e);
        const strength& s = c.strength();
        if (c.is_required())
            j.worst_required = std::max(j.worst_required, error);
        else
            j.errors[s.strong_part != 0.0 ? 0 : s.medium_part != 0.0 ? 1 : 2] += error * c.weight();
    }
    return j;
}

} // namespace

TEST(simplex_solver, random_edit_sequences_agree_with_a_fresh_solve_at_every_step)
{
    // Small integer systems over a few variables, all strengths and relations mixed,
    // added and removed at random: after every step the incremental solution must
    // be as good as solving the remaining constraints from scratch.
    std::mt19937 random(20261228);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const strength strengths[] = {strength::required(), strength::strong(), strength::medium(), strength::weak()};
    const relation relations[] = {relation::equal, relation::less_or_equal, relation::greater_or_equal};
    const double coefficients[] = {-3, -2, -1, 1, 2, 3};
    for (int sequence = 0; sequence < 1500; ++sequence)
    {
        std::vector<variable> vars(static_cast<std::size_t>(pick(2, 5)));
        simplex_solver solver;
        std::vector<constraint> present;
        for (int step = 0; step < 16; ++step)
        {
            std::string what;
            if (!present.empty() && pick(0, 2) == 0)
            {
                const auto victim = present.begin() + pick(0, static_cast<int>(present.size()) - 1);
                ASSERT_NO_THROW(solver.remove_constraint(*victim)) << "sequence " << sequence << " step " << step;
                present.erase(victim);
                what = "remove";
            }
            else
            {
                linear_expression e(pick(-40, 40));
                for (int t = pick(1, 3); t > 0; --t)
                    e += linear_expression(vars[static_cast<std::size_t>(pick(0, static_cast<int>(vars.size()) - 1))],
                                           coefficients[pick(0, 5)]);
                const constraint c(e, relations[pick(0, 2)], strengths[pick(0, 3)], pick(1, 3));
                try
                {
                    solver.add_constraint(c);
                    present.push_back(c);
                }
                catch (const required_failure&)
                {
                    ASSERT_TRUE(c.is_required());
                }
                catch (const std::exception& e)
                {
                    FAIL() << "sequence " << sequence << " step " << step << ": " << e.what();
                }
                what = "add";
            }
            ASSERT_NO_THROW(solver.solve()) << "sequence " << sequence << " step " << step;
            ASSERT_EQ(solver.constraint_count(), present.size());
            const judged incremental = judge(present);

            simplex_solver fresh;
            for (const auto& c : present)
                ASSERT_NO_THROW(fresh.add_constraint(c)) << "sequence " << sequence << " step " << step;
            const judged reference = judge(present);
            ASSERT_LT(incremental.worst_required, 1e-6) << "sequence " << sequence << " step " << step << " " << what;
            for (int level = 0; level < 3; ++level)
                ASSERT_NEAR(incremental.errors[level], reference.errors[level], 1e-6 + 1e-9 * reference.errors[level])
                    << "sequence " << sequence << " step " << step << " " << what << " strength " << level;
        }
    }
}
