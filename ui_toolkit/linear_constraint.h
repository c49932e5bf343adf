#pragma once
// The vocabulary of the layouts' linear constraint solver: variables (shared
// handles on one value), linear expressions, and equations and inequalities
// with a strength and a weight. Main thread only.
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kiv::cassowary {

/// A solver variable. Copies share the same value; a default one is a fresh
/// variable of value 0.
class variable
{
public:
    variable() : variable(0.0) {}
    explicit variable(double value) : data_(std::make_shared<data>(data {value})) {}

    double value() const noexcept { return data_->value; }
    /// Sets the value outside the solver (the solver overwrites it when it binds the variable).
    void change_value(double v) noexcept { data_->value = v; }
    /// Identity of the shared value.
    const void* id() const noexcept { return data_.get(); }

private:
    struct data
    {
        double value;
    };
    std::shared_ptr<data> data_;
};

struct term
{
    cassowary::variable variable;
    double coefficient;
};

class linear_expression
{
public:
    linear_expression(double constant = 0.0) : constant(constant) {}
    linear_expression(const cassowary::variable& v, double coefficient = 1.0, double constant = 0.0)
        : terms {term {v, coefficient}}, constant(constant)
    {
    }

    linear_expression& operator+=(const linear_expression& other);
    linear_expression& operator-=(const linear_expression& other);
    linear_expression& operator*=(double factor);

    /// The expression's value with the variables' current values.
    double evaluate() const noexcept;

    std::vector<term> terms;
    double constant;
};

linear_expression operator+(linear_expression a, const linear_expression& b);
linear_expression operator-(linear_expression a, const linear_expression& b);
linear_expression operator*(linear_expression a, double factor);
linear_expression operator*(double factor, linear_expression a);
linear_expression operator-(linear_expression a);

/// A symbolic strength (strong, medium, weak); required outranks every other.
struct strength
{
    double strong_part = 0.0;
    double medium_part = 0.0;
    double weak_part = 0.0;

    static constexpr double max = std::numeric_limits<double>::max();

    static strength required() noexcept { return {max, max, max}; }
    static strength strong() noexcept { return {1, 0, 0}; }
    static strength medium() noexcept { return {0, 1, 0}; }
    static strength weak() noexcept { return {0, 0, 1}; }

    bool is_required() const noexcept { return strong_part == max && medium_part == max && weak_part == max; }
    /// One number for the objective: strong 1e7, medium 1e4, weak 1 per unit.
    double as_double() const noexcept { return strong_part * 1e7 + medium_part * 1e4 + weak_part; }
};

enum class relation { equal, less_or_equal, greater_or_equal };

/// expression REL 0, with its strength and weight. Copies are the same constraint
/// for the solver (added and removed as one).
class constraint
{
public:
    /// Throws std::runtime_error("constraint weight cannot be zero") for weight 0.
    constraint(linear_expression expression, cassowary::relation rel,
               cassowary::strength s = cassowary::strength::required(), double weight = 1.0);

    /// The same relation with another strength and weight (a new constraint).
    constraint with(cassowary::strength s, double weight = 1.0) const;

    const linear_expression& expression() const noexcept { return data_->expression; }
    cassowary::relation relation() const noexcept { return data_->rel; }
    const cassowary::strength& strength() const noexcept { return data_->strength; }
    double weight() const noexcept { return data_->weight; }
    bool is_required() const noexcept { return data_->strength.is_required(); }
    /// The objective's weight of one unit of error.
    double error_weight() const noexcept { return data_->strength.as_double() * data_->weight; }
    bool is_stay() const noexcept { return data_->stay_of != nullptr; }
    const void* id() const noexcept { return data_.get(); }

protected:
    struct data
    {
        linear_expression expression;
        cassowary::relation rel;
        cassowary::strength strength;
        double weight;
        /// For a stay: the variable held at its value.
        std::shared_ptr<variable> stay_of;
    };
    std::shared_ptr<data> data_;

    friend class simplex_solver;
};

/// Holds a variable at its current value, weakly by default; the solver moves the
/// anchor to the variable's value after every suggestion.
class stay_constraint : public constraint
{
public:
    explicit stay_constraint(const variable& v, cassowary::strength s = cassowary::strength::weak(),
                             double weight = 1.0);
};

constraint operator==(const linear_expression& lhs, const linear_expression& rhs);
constraint operator<=(const linear_expression& lhs, const linear_expression& rhs);
constraint operator>=(const linear_expression& lhs, const linear_expression& rhs);
constraint operator==(const variable& lhs, const linear_expression& rhs);
constraint operator<=(const variable& lhs, const linear_expression& rhs);
constraint operator>=(const variable& lhs, const linear_expression& rhs);

/// A required constraint that cannot be satisfied together with the others.
class required_failure : public std::runtime_error
{
public:
    required_failure() : std::runtime_error("a required constraint cannot be satisfied") {}
};

} // namespace kiv::cassowary
