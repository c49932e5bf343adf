#pragma once
// A 2-D affine transform kept together with its inverse, so that no matrix is
// ever inverted numerically. Column-major 3x3: the translation sits in the
// third column. Plain value type.
#include "ui_toolkit/geometry.h"

#include <glm/mat3x3.hpp>

namespace kiv {

class affine_transform
{
public:
    /// The identity.
    affine_transform() noexcept = default;
    affine_transform(const glm::dmat3& matrix, const glm::dmat3& inverse) noexcept
        : matrix_(matrix), inverse_(inverse)
    {
    }

    static affine_transform translation(double dx, double dy) noexcept;
    /// Axis-aligned scaling; both factors must be non-zero.
    static affine_transform scaling(double sx, double sy) noexcept;

    const glm::dmat3& matrix() const noexcept { return matrix_; }
    const glm::dmat3& inverse_matrix() const noexcept { return inverse_; }
    /// The inverse transform (matrix and inverse exchanged).
    affine_transform inverse() const noexcept { return {inverse_, matrix_}; }

    tpoint<double> map(tpoint<double> p) const noexcept;
    tpoint<double> map_inverse(tpoint<double> p) const noexcept;
    /// Only the linear part, for sizes.
    tsize<double> map(tsize<double> s) const noexcept;
    tsize<double> map_inverse(tsize<double> s) const noexcept;
    /// The normalised rectangle spanned by the two mapped corners of the normalised input.
    trect<double> map(const trect<double>& r) const noexcept;
    trect<double> map_inverse(const trect<double>& r) const noexcept;

    /// First b, then a: matrix a*b, inverse b^-1 * a^-1.
    friend affine_transform operator*(const affine_transform& a, const affine_transform& b) noexcept
    {
        return {a.matrix_ * b.matrix_, b.inverse_ * a.inverse_};
    }

private:
    glm::dmat3 matrix_ {1.0};
    glm::dmat3 inverse_ {1.0};
};

/// The same rectangle with non-negative extent.
trect<double> normalised(const trect<double>& r) noexcept;

/// True when all four fields are exactly 0.
bool is_empty_rect(const trect<double>& r) noexcept;

/// The smallest rectangle holding both (both taken as normalised).
trect<double> union_of(const trect<double>& a, const trect<double>& b) noexcept;

} // namespace kiv
