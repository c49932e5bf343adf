#include "ui_toolkit/simplex_solver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kiv::cassowary {
namespace {

constexpr double epsilon = 1e-8;
bool near_zero(double v) noexcept { return std::abs(v) < epsilon; }
/// Round-off in the objective grows with the error weights summed into it
/// (a strong error weighs 1e7): relative to the largest weight, anything
/// smaller than this is taken for zero.
constexpr double objective_round_off = 1e-12;

} // namespace

// -- rows -----------------------------------------------------------------------

void simplex_solver::row::insert(symbol s, double coefficient)
{
    auto [it, added] = cells.try_emplace(s, 0.0);
    it->second += coefficient;
    if (near_zero(it->second))
        cells.erase(it);
}

void simplex_solver::row::insert(const row& other, double coefficient)
{
    constant += other.constant * coefficient;
    for (const auto& [s, c] : other.cells)
        insert(s, c * coefficient);
}

void simplex_solver::row::reverse_sign() noexcept
{
    constant = -constant;
    for (auto& cell : cells)
        cell.second = -cell.second;
}

void simplex_solver::row::solve_for(symbol s)
{
    const auto it = cells.find(s);
    const double coefficient = -1.0 / it->second;
    cells.erase(it);
    constant *= coefficient;
    for (auto& cell : cells)
        cell.second *= coefficient;
}

void simplex_solver::row::solve_for(symbol lhs, symbol rhs)
{
    insert(lhs, -1.0);
    solve_for(rhs);
}

double simplex_solver::row::coefficient_for(symbol s) const noexcept
{
    const auto it = cells.find(s);
    return it == cells.end() ? 0.0 : it->second;
}

void simplex_solver::row::substitute(symbol s, const row& r)
{
    const auto it = cells.find(s);
    if (it == cells.end())
        return;
    const double coefficient = it->second;
    cells.erase(it);
    insert(r, coefficient);
}

// -- solver ---------------------------------------------------------------------

simplex_solver::simplex_solver() = default;
simplex_solver::~simplex_solver() = default;

simplex_solver::symbol simplex_solver::new_symbol_(kind type)
{
    return symbol {next_id_++, type};
}

simplex_solver::symbol simplex_solver::symbol_for_(const variable& v)
{
    auto [it, added] = variables_.try_emplace(v.id(), variable_info {v, {}, 0});
    if (added)
        it->second.sym = new_symbol_(kind::external);
    return it->second.sym;
}

bool simplex_solver::has_constraint(const constraint& c) const noexcept
{
    return constraints_.count(c.id()) != 0;
}

simplex_solver::row simplex_solver::create_row_(const constraint& c, tag& t)
{
    const linear_expression& expr = c.expression();
    row r;
    r.constant = expr.constant;
    for (const auto& term : expr.terms)
    {
        if (near_zero(term.coefficient))
            continue;
        const symbol s = symbol_for_(term.variable);
        const auto basic = rows_.find(s);
        if (basic != rows_.end())
            r.insert(basic->second, term.coefficient);
        else
            r.insert(s, term.coefficient);
    }
    const double weight = c.error_weight();
    switch (c.relation())
    {
    case relation::less_or_equal:
    case relation::greater_or_equal:
    {
        const double coefficient = c.relation() == relation::less_or_equal ? 1.0 : -1.0;
        const symbol slack = new_symbol_(kind::slack);
        t.marker = slack;
        r.insert(slack, coefficient);
        if (!c.is_required())
        {
            const symbol error = new_symbol_(kind::error);
            t.other = error;
            r.insert(error, -coefficient);
            objective_.insert(error, weight);
            weight_scale_ = std::max(weight_scale_, weight);
        }
        break;
    }
    case relation::equal:
        if (!c.is_required())
        {
            const symbol plus = new_symbol_(kind::error), minus = new_symbol_(kind::error);
            t.marker = plus;
            t.other = minus;
            r.insert(plus, -1.0);
            r.insert(minus, 1.0);
            objective_.insert(plus, weight);
            objective_.insert(minus, weight);
            weight_scale_ = std::max(weight_scale_, weight);
        }
        else
        {
            const symbol dummy = new_symbol_(kind::dummy);
            t.marker = dummy;
            r.insert(dummy, 1.0);
        }
        break;
    }
    if (r.constant < 0.0)
        r.reverse_sign();
    return r;
}

simplex_solver::symbol simplex_solver::choose_subject_(const row& r, const tag& t) const
{
    for (const auto& [s, c] : r.cells)
        if (s.type == kind::external)
            return s;
    for (const symbol s : {t.marker, t.other})
        if ((s.type == kind::slack || s.type == kind::error) && r.coefficient_for(s) < 0.0)
            return s;
    return {};
}

simplex_solver& simplex_solver::add_constraint(const constraint& c)
{
    if (has_constraint(c))
        return *this;
    for (const auto& term : c.expression().terms)
    {
        symbol_for_(term.variable);
        ++variables_.at(term.variable.id()).uses;
    }
    tag t;
    row r = create_row_(c, t);
    symbol subject = choose_subject_(r, t);
    const bool all_dummies
        = std::all_of(r.cells.begin(), r.cells.end(), [](const auto& cell) { return cell.first.type == kind::dummy; });
    bool failed = false;
    if (subject.type == kind::invalid && all_dummies)
    {
        if (!near_zero(r.constant))
            failed = true;
        else
            subject = t.marker;
    }
    if (!failed)
    {
        if (subject.type == kind::invalid)
            failed = !add_with_artificial_variable_(r);
        else
        {
            r.solve_for(subject);
            substitute_(subject, r);
            rows_[subject] = std::move(r);
        }
    }
    if (failed)
    {
        // Only required constraints fail, and they put nothing into the objective.
        release_variables_(c);
        throw required_failure();
    }
    constraint_info info {c, t, 0.0};
    if (c.is_stay())
    {
        info.anchor = -c.expression().constant;
        stays_.push_back(c.id());
    }
    constraints_.emplace(c.id(), std::move(info));
    optimize_(objective_);
    update_variables_();
    anchors_current_ = false;
    return *this;
}

bool simplex_solver::add_with_artificial_variable_(const row& r)
{
    const symbol art = new_symbol_(kind::slack);
    rows_[art] = r;
    artificial_ = std::make_unique<row>(r);
    optimize_(*artificial_);
    const bool success = near_zero(artificial_->constant);
    artificial_.reset();
    const auto it = rows_.find(art);
    if (it != rows_.end())
    {
        row art_row = std::move(it->second);
        rows_.erase(it);
        // On failure the row is dropped whole, so the tableau keeps only the old constraints.
        if (art_row.cells.empty() || !success)
            return success;
        const symbol entering = any_pivotable_symbol_(art_row);
        if (entering.type == kind::invalid)
            return false;
        art_row.solve_for(art, entering);
        substitute_(entering, art_row);
        rows_[entering] = std::move(art_row);
    }
    for (auto& [s, other] : rows_)
        other.cells.erase(art);
    objective_.cells.erase(art);
    return success;
}

void simplex_solver::release_variables_(const constraint& c)
{
    for (const auto& term : c.expression().terms)
    {
        const auto it = variables_.find(term.variable.id());
        if (it == variables_.end() || --it->second.uses > 0)
            continue;
        // Nothing constrains the variable any more: drop its symbol from the tableau.
        const symbol s = it->second.sym;
        rows_.erase(s);
        for (auto& [basic, r] : rows_)
            r.cells.erase(s);
        objective_.cells.erase(s);
        variables_.erase(it);
    }
}

simplex_solver& simplex_solver::remove_constraint(const constraint& c)
{
    const auto found = constraints_.find(c.id());
    if (found == constraints_.end())
        return *this;
    const tag t = found->second.tag;
    const double weight = c.error_weight();
    constraints_.erase(found);
    if (c.is_stay())
        stays_.erase(std::remove(stays_.begin(), stays_.end(), c.id()), stays_.end());

    if (t.marker.type == kind::error)
        remove_marker_effects_(t.marker, weight);
    if (t.other.type == kind::error)
        remove_marker_effects_(t.other, weight);

    const auto marker_row = rows_.find(t.marker);
    if (marker_row != rows_.end())
        rows_.erase(marker_row);
    else
    {
        // No row holds the marker only when round-off has emptied its column:
        // then no row depends on the constraint any more.
        const auto leaving_it = marker_leaving_row_(t.marker);
        if (leaving_it != rows_.end())
        {
            const symbol leaving = leaving_it->first;
            row r = std::move(leaving_it->second);
            rows_.erase(leaving_it);
            r.solve_for(leaving, t.marker);
            substitute_(t.marker, r);
        }
    }
    // The constraint's own error and slack symbols may linger in the objective.
    objective_.cells.erase(t.marker);
    objective_.cells.erase(t.other);
    release_variables_(c);
    optimize_(objective_);
    update_variables_();
    anchors_current_ = false;
    return *this;
}

void simplex_solver::remove_marker_effects_(symbol marker, double strength)
{
    const auto it = rows_.find(marker);
    if (it != rows_.end())
        objective_.insert(it->second, -strength);
    else
        objective_.insert(marker, -strength);
}

void simplex_solver::substitute_(symbol s, const row& r)
{
    for (auto& [basic, other] : rows_)
    {
        other.substitute(s, r);
        if (basic.type != kind::external && other.constant < 0.0)
            infeasible_rows_.push_back(basic);
    }
    objective_.substitute(s, r);
    if (artificial_)
        artificial_->substitute(s, r);
}

void simplex_solver::optimize_(row& objective)
{
    // The artificial objective sums tableau coefficients, the real one error weights.
    const double tolerance = &objective == &objective_ ? std::max(epsilon, weight_scale_ * objective_round_off) : epsilon;
    for (;;)
    {
        const symbol entering = entering_symbol_(objective, tolerance);
        if (entering.type == kind::invalid)
            return;
        const auto it = leaving_row_(entering);
        if (it == rows_.end())
        {
            // Both objectives are sums of non-negative symbols and cannot fall
            // without bound: a column that no row limits has only round-off in it.
            objective.cells.erase(entering);
            continue;
        }
        const symbol leaving = it->first;
        row r = std::move(it->second);
        rows_.erase(it);
        r.solve_for(leaving, entering);
        substitute_(entering, r);
        rows_[entering] = std::move(r);
    }
}

void simplex_solver::dual_optimize_()
{
    while (!infeasible_rows_.empty())
    {
        const symbol leaving = infeasible_rows_.back();
        infeasible_rows_.pop_back();
        const auto it = rows_.find(leaving);
        if (it == rows_.end() || near_zero(it->second.constant) || it->second.constant >= 0.0)
            continue;
        // Suggestions move strong edits, never required constraints, so a row
        // that no symbol can bring back is off by round-off only.
        const symbol entering = dual_entering_symbol_(it->second);
        if (entering.type == kind::invalid)
            continue;
        row r = std::move(it->second);
        rows_.erase(it);
        r.solve_for(leaving, entering);
        substitute_(entering, r);
        rows_[entering] = std::move(r);
    }
}

simplex_solver::symbol simplex_solver::entering_symbol_(const row& objective, double tolerance) const
{
    for (const auto& [s, c] : objective.cells)
        if (s.type != kind::dummy && c < -tolerance)
            return s;
    return {};
}

simplex_solver::symbol simplex_solver::dual_entering_symbol_(const row& r) const
{
    symbol entering;
    double ratio = std::numeric_limits<double>::max();
    for (const auto& [s, c] : r.cells)
        if (c > 0.0 && s.type != kind::dummy)
        {
            const double candidate = objective_.coefficient_for(s) / c;
            if (candidate < ratio)
            {
                ratio = candidate;
                entering = s;
            }
        }
    return entering;
}

simplex_solver::symbol simplex_solver::any_pivotable_symbol_(const row& r) const
{
    for (const auto& [s, c] : r.cells)
        if (s.type == kind::slack || s.type == kind::error)
            return s;
    return {};
}

simplex_solver::row_map::iterator simplex_solver::leaving_row_(symbol entering)
{
    double ratio = std::numeric_limits<double>::max();
    auto found = rows_.end();
    for (auto it = rows_.begin(); it != rows_.end(); ++it)
    {
        if (it->first.type == kind::external)
            continue;
        const double c = it->second.coefficient_for(entering);
        if (c < -epsilon)
        {
            const double candidate = -it->second.constant / c;
            if (candidate < ratio)
            {
                ratio = candidate;
                found = it;
            }
        }
    }
    return found;
}

simplex_solver::row_map::iterator simplex_solver::marker_leaving_row_(symbol marker)
{
    double r1 = std::numeric_limits<double>::max(), r2 = r1;
    auto first = rows_.end(), second = rows_.end(), third = rows_.end();
    for (auto it = rows_.begin(); it != rows_.end(); ++it)
    {
        const double c = it->second.coefficient_for(marker);
        if (c == 0.0)
            continue;
        if (it->first.type == kind::external)
            third = it;
        else if (c < 0.0)
        {
            const double r = -it->second.constant / c;
            if (r < r1)
            {
                r1 = r;
                first = it;
            }
        }
        else
        {
            const double r = it->second.constant / c;
            if (r < r2)
            {
                r2 = r;
                second = it;
            }
        }
    }
    if (first != rows_.end())
        return first;
    if (second != rows_.end())
        return second;
    return third;
}

void simplex_solver::move_anchor_(constraint_info& info, double value)
{
    const double delta = value - info.anchor;
    if (delta == 0.0)
        return; // most stays have not moved: nothing to do
    info.anchor = value;
    const tag& t = info.tag;
    if (const auto it = rows_.find(t.marker); it != rows_.end())
    {
        if (it->second.add(-delta) < 0.0)
            infeasible_rows_.push_back(it->first);
        return;
    }
    if (const auto it = rows_.find(t.other); it != rows_.end())
    {
        if (it->second.add(delta) < 0.0)
            infeasible_rows_.push_back(it->first);
        return;
    }
    for (auto& [s, r] : rows_)
    {
        const double c = r.coefficient_for(t.marker);
        if (c != 0.0 && r.add(delta * c) < 0.0 && s.type != kind::external)
            infeasible_rows_.push_back(s);
    }
}

simplex_solver& simplex_solver::suggest(const variable& v, double value)
{
    // The solution already has the value and nothing was added or removed since the
    // stays were last re-anchored: the suggestion would change nothing.
    if (anchors_current_ && v.value() == value && variables_.count(v.id()) != 0)
        return *this;
    const constraint edit(linear_expression(v), relation::equal, strength::strong());
    add_constraint(edit);
    move_anchor_(constraints_.at(edit.id()), value);
    dual_optimize_();
    update_variables_();
    // Keep what the edit achieved: every stay now holds its variable where it is.
    for (const void* id : stays_)
    {
        auto& info = constraints_.at(id);
        move_anchor_(info, info.constraint.data_->stay_of->value());
    }
    dual_optimize_();
    remove_constraint(edit);
    anchors_current_ = true;
    return *this;
}

simplex_solver& simplex_solver::solve()
{
    optimize_(objective_);
    update_variables_();
    return *this;
}

void simplex_solver::update_variables_()
{
    for (auto& [id, info] : variables_)
    {
        const auto it = rows_.find(info.sym);
        info.variable.change_value(it == rows_.end() ? 0.0 : it->second.constant);
    }
}

} // namespace kiv::cassowary
