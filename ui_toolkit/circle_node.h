#pragma once
// A node drawn as a filled disc with an optional ring instead of the rounded
// rectangle; the base of the automation editors' curve points.
#include "ui_toolkit/fluent_node_base.h"

namespace kiv {

class circle_node : public fluent_node_base<circle_node>
{
public:
    using fluent_node_base::fluent_node_base;

    /// One fill-circle pass, then one stroke-circle pass (empty without a border).
    using node::render_passes;
    render::pass_list render_passes(dyn_arena& arena) const override;

    double radius = 1.0;
};

} // namespace kiv
