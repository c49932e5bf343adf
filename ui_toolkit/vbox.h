#pragma once
// Stacks its children top to bottom with a fixed gap and takes the size of
// the stack. Children keep their own sizes. Main thread only.
#include "ui_toolkit/node.h"

#include <string>
#include <type_traits>

namespace kiv {

class vbox : public node
{
public:
    vbox(kiv::stage& stage, node* parent);

    /// Makes a T(stage, this, args...), sizes it and stacks it under the others.
    template <class T, class... Args>
    T& add(const tsize<double>& size, Args&&... args)
    {
        auto child = std::make_shared<T>(*stage_ptr, this, text_argument_(std::forward<Args>(args))...);
        T& made = *child;
        node::add_child_node(std::move(child));
        made.transform_mode = kiv::transform_mode::relative;
        const auto b = made.bounds();
        made.set_bounds({b.x, b.y, size.w, size.h});
        lay_out();
        return made;
    }

    /// Stacks the children again (after an owner changed a child's size).
    void lay_out();

    double gap = 10.0;

private:
    template <class A>
    static decltype(auto) text_argument_(A&& a)
    {
        if constexpr (std::is_convertible_v<A, const char*>)
            return std::string(a);
        else
            return std::forward<A>(a);
    }
};

} // namespace kiv
