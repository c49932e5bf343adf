#pragma once
// What the render walk hands from a node to its children.
#include "ui_toolkit/affine_transform.h"

namespace kiv {

struct render_state
{
    /// Accumulated z-index of the parent.
    double z = 0.0;
    /// Parent's space to window coordinates.
    affine_transform transform;
    /// Window points outside which nodes are culled.
    trect<double> clip;
};

} // namespace kiv
