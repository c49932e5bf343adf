#pragma once
// The two node types the track panel's sections are made of: a titled box
// with an add button and a separator under its rows, and the panel's own
// vertical list of rows. Main thread only.
#include "ui_toolkit/fluent_node_base.h"

#include <string>

namespace kiv {
class text_button;
class text_node;
} // namespace kiv

namespace event_surface {

/// The hue of the section colour at saturation 0.2 and brightness 0.5, opaque:
/// the colour of the section's title, its add glyph and its separator.
kiv::color section_title_color(kiv::color section);

class labeled_section final : public kiv::fluent_node_base<labeled_section>
{
public:
    static constexpr double title_height = 12;
    static constexpr double inner_top = 22;
    static constexpr double least_inner_height = 35;
    /// The title above the rows and the room below the separator.
    static constexpr double chrome_height = 42;

    /// Children: the inner node for the rows, the title, the add button (whose
    /// click action the creator installs) and the separator.
    labeled_section(kiv::stage& stage, kiv::node* parent, std::string title, kiv::color section_color);
    ~labeled_section() override;

    /// Hides the add button and takes it out of the pointer's way.
    void hide_add_button();
    kiv::text_node& title() const;
    kiv::text_button& add_button() const;
    kiv::node& separator() const;

    kiv::node* inner = nullptr;
    kiv::color colour;
};

/// The rows of a section, stacked 2 points apart at the list's width; a row of
/// no height of its own is 28 high. The list is as high as its visible rows
/// (the gaps not counted), but at least 40.
class list_box final : public kiv::node
{
public:
    static constexpr double least_height = 40;

    list_box(kiv::stage& stage, kiv::node* parent);
    ~list_box() override;

    void set_bounds(const kiv::trect<double>& r) noexcept override;
    /// Lays the rows out again at the list's current bounds.
    void lay_out() { set_bounds(stored_bounds); }

    double row_height = 28;
};

} // namespace event_surface
