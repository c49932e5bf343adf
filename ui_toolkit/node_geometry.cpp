// Node rectangles, transforms, coordinate conversion and layout functions.
#include "ui_toolkit/node.h"

#include "ui_toolkit/stage.h"

namespace kiv {

trect<double> node::bounds() const { return stored_bounds; }

void node::set_bounds(const trect<double>& r) noexcept
{
    stored_bounds = r;
    if (bounds_changed)
        bounds_changed(*this);
}

affine_transform node::transform() const
{
    switch (transform_mode)
    {
    case kiv::transform_mode::absolute:
        return parent != nullptr ? parent->global_transform().inverse() : affine_transform {};
    case kiv::transform_mode::relative:
        if (parent != nullptr)
        {
            const auto origin = parent->bounds();
            return affine_transform::translation(origin.x, origin.y);
        }
        return stored_transform;
    case kiv::transform_mode::matrix:
    default:
        return stored_transform;
    }
}

affine_transform node::global_transform() const
{
    if (transform_mode == kiv::transform_mode::absolute)
        return {};
    if (parent != nullptr)
        return parent->global_transform() * transform();
    return transform();
}

tpoint<double> node::local_to_global(const tpoint<double>& p) const
{
    const auto mapped = transform().map(p);
    return parent != nullptr ? parent->local_to_global(mapped) : mapped;
}

tpoint<double> node::global_to_local(const tpoint<double>& p) const
{
    const auto in_parent = parent != nullptr ? parent->global_to_local(p) : p;
    return transform().map_inverse(in_parent);
}

tsize<double> node::local_to_global(const tsize<double>& s) const
{
    const auto mapped = transform().map(s);
    return parent != nullptr ? parent->local_to_global(mapped) : mapped;
}

tsize<double> node::global_to_local(const tsize<double>& s) const
{
    const auto in_parent = parent != nullptr ? parent->global_to_local(s) : s;
    return transform().map_inverse(in_parent);
}

trect<double> node::local_to_global(const trect<double>& r) const
{
    const auto mapped = transform().map(r);
    return parent != nullptr ? parent->local_to_global(mapped) : mapped;
}

trect<double> node::global_to_local(const trect<double>& r) const
{
    const auto in_parent = parent != nullptr ? parent->global_to_local(r) : r;
    return transform().map_inverse(in_parent);
}

trect<double> node::deep_bounds() const
{
    trect<double> acc = bounds();
    for (const auto& child : children)
    {
        if (!child)
            continue;
        const trect<double> r = child->transform().map(child->deep_bounds());
        if (is_empty_rect(acc))
            acc = r;
        else if (!is_empty_rect(r))
            acc = union_of(acc, r);
    }
    return acc;
}

node& node::bounds(layout_function f)
{
    std::weak_ptr<node> weak = shared_from_this();
    const bool has_function = static_cast<bool>(f);
    bounds_updater = [weak, f = std::move(f)] {
        const auto self = weak.lock();
        if (!self || self->parent == nullptr)
            return;
        self->set_bounds(f(*self));
    };
    if (stage_ptr != nullptr && has_function)
        install_updater_connection_();
    return *this;
}

} // namespace kiv
