#pragma once
// One labelled row: a name label flush right in 110 points, then the value
// widget (a T) at x 120. It reports the size of what it shows. Main thread only.
#include "ui_toolkit/text_node.h"

#include <string>

namespace kiv {

template <class T>
class name_value_field : public node
{
public:
    template <class... Args>
    name_value_field(kiv::stage& stage, node* parent, std::string name, Args&&... args) : node(stage, parent)
    {
        transform_mode = kiv::transform_mode::relative;
        label_ = &add_child<text_node>();
        label_->transform_mode = kiv::transform_mode::relative;
        label_->alignment = 7;
        label_->color = text_color;
        label_->text(name, true);
        value_ = &add_child<T>(std::forward<Args>(args)...);
        value_->transform_mode = kiv::transform_mode::relative;
        label_->set_bounds({0, 0, label_width, label_height});
        const auto b = value_->bounds();
        value_->set_bounds({value_x, 0, b.w, b.h});
    }

    text_node& label() const noexcept { return *label_; }
    T& value() const noexcept { return *value_; }

    /// The field's position with the size of its children's joint extent.
    trect<double> bounds() const override
    {
        trect<double> u;
        for (const auto& child : children)
        {
            const auto d = child->deep_bounds();
            if (is_empty_rect(u))
                u = d;
            else if (!is_empty_rect(d))
                u = union_of(u, d);
        }
        return {stored_bounds.x, stored_bounds.y, u.w, u.h};
    }
    using node::bounds;

    kiv::color shade_color = 0xff272e38u;
    kiv::color text_color = 0xff7589a0u;

    static constexpr double label_width = 110;
    static constexpr double label_height = 20;
    static constexpr double value_x = 120;

private:
    text_node* label_;
    T* value_;
};

} // namespace kiv
