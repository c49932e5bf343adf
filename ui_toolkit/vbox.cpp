#include "ui_toolkit/vbox.h"

#include <algorithm>

namespace kiv {

vbox::vbox(kiv::stage& stage, node* parent) : node(stage, parent)
{
    transform_mode = kiv::transform_mode::relative;
    const auto b = bounds();
    set_bounds({b.x, b.y, 0, 0});
}

void vbox::lay_out()
{
    double cursor = 0, widest = 0;
    for (const auto& child : children)
    {
        const auto b = child->bounds();
        child->set_bounds({0, cursor, b.w, b.h});
        const auto adjusted = child->bounds();
        cursor = std::max(adjusted.y + adjusted.h, adjusted.y) + gap;
        widest = std::max(widest, b.w);
    }
    const auto own = bounds();
    set_bounds({own.x, own.y, widest, children.empty() ? 0.0 : cursor - gap});
}

} // namespace kiv
