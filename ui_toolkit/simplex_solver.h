#pragma once
// An incremental linear constraint solver of the Cassowary kind: required
// constraints always hold, and the others are met as well as their strengths
// and weights allow. Constraints are added and removed one by one without
// solving from scratch; a suggestion moves one variable through a strong
// edit, after which every stay is re-anchored at its variable's new value.
// Main thread only.
#include "ui_toolkit/linear_constraint.h"

#include <boost/container/flat_map.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kiv::cassowary {

class simplex_solver
{
public:
    simplex_solver();
    ~simplex_solver();
    simplex_solver(const simplex_solver&) = delete;
    simplex_solver& operator=(const simplex_solver&) = delete;

    /// Adds the constraint and re-solves. Throws required_failure (and changes
    /// nothing) when a required constraint conflicts with the required ones present.
    simplex_solver& add_constraint(const constraint& c);
    /// Removes a constraint added before; others are left as they are.
    simplex_solver& remove_constraint(const constraint& c);
    bool has_constraint(const constraint& c) const noexcept;

    /// Moves `v` towards `value` with a strong edit, then keeps it there weakly:
    /// the edit is removed again and every stay is re-anchored.
    simplex_solver& suggest(const variable& v, double value);
    /// Brings every variable up to date with the current solution.
    simplex_solver& solve();

    std::size_t constraint_count() const noexcept { return constraints_.size(); }

private:
    enum class kind : std::uint8_t { invalid, external, slack, error, dummy };
    struct symbol
    {
        std::uint64_t id = 0;
        kind type = kind::invalid;
        friend bool operator<(symbol a, symbol b) noexcept { return a.id < b.id; }
        friend bool operator==(symbol a, symbol b) noexcept { return a.id == b.id; }
    };
    struct row
    {
        boost::container::flat_map<symbol, double> cells;
        double constant = 0.0;

        double add(double v) noexcept { return constant += v; }
        void insert(symbol s, double coefficient);
        void insert(const row& other, double coefficient);
        void reverse_sign() noexcept;
        void solve_for(symbol s);
        void solve_for(symbol lhs, symbol rhs);
        double coefficient_for(symbol s) const noexcept;
        void substitute(symbol s, const row& r);
    };
    struct tag
    {
        symbol marker;
        symbol other;
    };
    struct constraint_info
    {
        cassowary::constraint constraint;
        simplex_solver::tag tag;
        /// The anchor of a stay or edit: the constant its expression was built around.
        double anchor = 0.0;
    };
    struct variable_info
    {
        cassowary::variable variable;
        symbol sym;
        int uses = 0;
    };

    symbol new_symbol_(kind type);
    symbol symbol_for_(const variable& v);
    void release_variables_(const constraint& c);
    row create_row_(const constraint& c, tag& t);
    symbol choose_subject_(const row& r, const tag& t) const;
    bool add_with_artificial_variable_(const row& r);
    void substitute_(symbol s, const row& r);
    void optimize_(row& objective);
    void dual_optimize_();
    symbol entering_symbol_(const row& objective, double tolerance) const;
    symbol dual_entering_symbol_(const row& r) const;
    symbol any_pivotable_symbol_(const row& r) const;
    using row_map = boost::container::flat_map<symbol, row>;
    row_map::iterator leaving_row_(symbol entering);
    row_map::iterator marker_leaving_row_(symbol marker);
    void remove_marker_effects_(symbol marker, double strength);
    void move_anchor_(constraint_info& info, double value);
    void update_variables_();

    std::uint64_t next_id_ = 1;
    /// Basic symbol to its row; contiguous, since every step walks all rows.
    row_map rows_;
    std::unordered_map<const void*, constraint_info> constraints_;
    std::unordered_map<const void*, variable_info> variables_;
    std::vector<const void*> stays_;
    std::vector<symbol> infeasible_rows_;
    row objective_;
    std::unique_ptr<row> artificial_;
    /// The largest error weight ever added: the scale of the objective's round-off.
    double weight_scale_ = 1.0;
    /// Every stay sits where the last suggestion left the variables.
    bool anchors_current_ = false;
};

} // namespace kiv::cassowary
