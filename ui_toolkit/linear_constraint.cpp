#include "ui_toolkit/linear_constraint.h"

namespace kiv::cassowary {

linear_expression& linear_expression::operator+=(const linear_expression& other)
{
    terms.insert(terms.end(), other.terms.begin(), other.terms.end());
    constant += other.constant;
    return *this;
}

linear_expression& linear_expression::operator-=(const linear_expression& other)
{
    for (const auto& t : other.terms)
        terms.push_back({t.variable, -t.coefficient});
    constant -= other.constant;
    return *this;
}

linear_expression& linear_expression::operator*=(double factor)
{
    for (auto& t : terms)
        t.coefficient *= factor;
    constant *= factor;
    return *this;
}

double linear_expression::evaluate() const noexcept
{
    double v = constant;
    for (const auto& t : terms)
        v += t.coefficient * t.variable.value();
    return v;
}

linear_expression operator+(linear_expression a, const linear_expression& b) { return a += b; }
linear_expression operator-(linear_expression a, const linear_expression& b) { return a -= b; }
linear_expression operator*(linear_expression a, double factor) { return a *= factor; }
linear_expression operator*(double factor, linear_expression a) { return a *= factor; }
linear_expression operator-(linear_expression a) { return a *= -1.0; }

constraint::constraint(linear_expression expression, cassowary::relation rel, cassowary::strength s, double weight)
{
    if (weight == 0.0)
        throw std::runtime_error("constraint weight cannot be zero");
    data_ = std::make_shared<data>(data {std::move(expression), rel, s, weight, nullptr});
}

constraint constraint::with(cassowary::strength s, double weight) const
{
    return constraint(data_->expression, data_->rel, s, weight);
}

stay_constraint::stay_constraint(const variable& v, cassowary::strength s, double weight)
    : constraint(linear_expression(v, 1.0, -v.value()), cassowary::relation::equal, s, weight)
{
    data_->stay_of = std::make_shared<variable>(v);
}

constraint operator==(const linear_expression& lhs, const linear_expression& rhs)
{
    return constraint(lhs - rhs, relation::equal);
}
constraint operator<=(const linear_expression& lhs, const linear_expression& rhs)
{
    return constraint(lhs - rhs, relation::less_or_equal);
}
constraint operator>=(const linear_expression& lhs, const linear_expression& rhs)
{
    return constraint(lhs - rhs, relation::greater_or_equal);
}
constraint operator==(const variable& lhs, const linear_expression& rhs) { return linear_expression(lhs) == rhs; }
constraint operator<=(const variable& lhs, const linear_expression& rhs) { return linear_expression(lhs) <= rhs; }
constraint operator>=(const variable& lhs, const linear_expression& rhs) { return linear_expression(lhs) >= rhs; }

} // namespace kiv::cassowary
