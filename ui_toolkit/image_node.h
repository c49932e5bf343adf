#pragma once
// A node that shows one picture: a sprite of the stage's atlas drawn at its
// own size or stretched to the node. Pixel and icon pictures draw nothing.
// Main thread only.
#include "ui_toolkit/fluent_node_base.h"
#include "ui_toolkit/image.h"

namespace kiv {

class image_node : public fluent_node_base<image_node>
{
public:
    enum : int { natural = 0, stretch = 1 };

    /// Takes the picture's size, keeping the node's position. Throws
    /// std::bad_variant_access for an icon picture.
    image_node(kiv::stage& stage, node* parent, kiv::image picture);
    ~image_node() override;

    /// Shows another picture and takes its size.
    image_node& image(kiv::image picture);
    const kiv::image& picture() const noexcept { return image_; }

    bool currently_visible() const override;
    using node::render_passes;
    render::pass_list render_passes(dyn_arena& arena) const override;

    int scale_mode = natural;

private:
    void take_size_();
    kiv::image image_;
};

} // namespace kiv
