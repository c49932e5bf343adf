#include "views/section.h"

#include "ui_toolkit/text_node.h"
#include "ui_toolkit/vbox.h"
#include "views/view_colors.h"

#include <algorithm>

namespace views {

section::section(kiv::stage& stage, kiv::node* parent, std::string title) : kiv::node(stage, parent)
{
    transform_mode = kiv::transform_mode::relative;
    auto& heading = add_child<kiv::text_node>();
    heading.transform_mode = kiv::transform_mode::relative;
    heading.text(title).size(20);
    heading.color = tc;
    heading.set_bounds({ 5, 15, 300, 30 });
    auto& rows = add_child<kiv::vbox>();
    rows.transform_mode = kiv::transform_mode::relative;
    const auto b = rows.bounds();
    rows.set_bounds({ 30, 50, b.w, b.h });
}

kiv::trect<double> section::bounds() const
{
    const auto right = [](const kiv::trect<double>& r) { return std::max(r.x + r.w, r.x); };
    const auto heading = children.at(0)->bounds();
    const auto rows = children.at(1)->bounds();
    return { stored_bounds.x, stored_bounds.y, std::max(right(heading), right(rows)), std::max(rows.y + rows.h, rows.y) };
}

kiv::text_node& section::title() const
{
    return static_cast<kiv::text_node&>(*children.at(0));
}

kiv::vbox& section::body() const
{
    return static_cast<kiv::vbox&>(*children.at(1));
}

} // namespace views
