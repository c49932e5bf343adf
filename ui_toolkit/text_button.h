#pragma once
// A push button whose fill, border, glow and label colour follow its state
// (normal, hover, pressed, active) and whose label is a text run or one icon
// glyph; a completed click calls on_click. Main thread only.
#include "ui_toolkit/fluent_node_base.h"
#include "ui_toolkit/glyph_layout.h"
#include "ui_toolkit/image.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace kiv {

/// The icon font of a stage ("Material Icons Regular"); null when it has none.
const font::font_descr_t* icon_font(const stage& s) noexcept;

class text_button : public fluent_node_base<text_button>
{
public:
    enum : int { normal = 0, hover = 1, pressed = 2, active = 3 };

    text_button(kiv::stage& stage, node* parent);
    ~text_button() override;

    /// Stores the normal, hover and pressed fills; the active border becomes the
    /// normal fill at 2/3 of its lightness. Re-applies the current look.
    text_button& fill_colors(const kiv::color& normal, const kiv::color& hover, const kiv::color& pressed);
    text_button& border_colors(const kiv::color& normal, const kiv::color& hover, const kiv::color& pressed);
    text_button& glow_colors(const kiv::color& normal, const kiv::color& hover, const kiv::color& pressed);
    text_button& text_colors(const kiv::color& normal, const kiv::color& hover, const kiv::color& pressed);
    /// Makes the state's colours the node's look.
    void apply_look(int s);

    /// The label's font, by name (surrounding white space ignored).
    text_button& font(const std::string& name);
    /// Shows one glyph of the icon font instead of a text.
    text_button& icon(kiv::icon code);

    void on_mouse_enter(const event& e) override;
    void on_mouse_exit(const event& e) override;
    void on_mouse_down(const event& e) override;
    void on_mouse_up(const event& e) override;
    void on_mouse_click(const event& e) override;
    void on_mouse_drag(const event& e) override;
    void on_lose_focus() override;
    using node::render_passes;
    render::pass_list render_passes(dyn_arena& arena) const override;

    int state = normal;
    std::array<kiv::color, 4> fill_by_state {colors::black, colors::vantor_blue, colors::black, colors::transparent};
    std::array<kiv::color, 4> border_by_state {colors::vantor_blue, colors::black, colors::vantor_blue,
                                               colors::transparent};
    std::array<kiv::color, 4> text_by_state {colors::vantor_blue, colors::black, colors::vantor_blue,
                                             colors::transparent};
    std::array<kiv::color, 4> glow_by_state {};
    std::array<double, 4> glow_thickness_by_state {2, 10, 12, 0};
    kiv::color text_color = colors::vantor_blue;
    std::string label;
    std::string font_name = "Ubuntu Regular";
    double font_size = 30;
    mutable const font::font_descr_t* font_cache = nullptr;
    /// Empty means the label must be laid out again.
    mutable std::vector<font::glyph_descr> glyphs;
    std::function<void()> on_click;

private:
    void to_state_(int s);
};

} // namespace kiv
