#pragma once
// The toolkit's text element: one string, single-line or word-wrapped, in a
// font of the stage's library, drawn as glyph quads. An editable text node
// edits its own text in place (caret, selection, keys, mouse, clipboard).
// Main thread only.
#include "ui_toolkit/fluent_node_base.h"
#include "ui_toolkit/glyph_layout.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kiv {

class text_node : public fluent_node_base<text_node>
{
public:
    text_node(kiv::stage& stage, node* parent);
    ~text_node() override;

    /// Sets the committed text; nothing when it is unchanged. With `notify`, a
    /// change calls on_text_changed.
    text_node& text(const std::string& value, bool notify = true);
    /// Sets the font by its name ("Ubuntu Regular").
    text_node& font(const std::string& name);
    /// Sets the size in points per em.
    text_node& size(double points);

    /// Lays edit_text out again in the node's font.
    void recalc_glyphs() const;
    /// Width of the committed text and the line box height.
    tsize<double> rendered_size() const;
    /// Sizes the node to its text and pins its minimum and maximum sizes there.
    text_node& shrink_to_fit();

    bool currently_visible() const override;
    using node::render_passes;
    render::pass_list render_passes(dyn_arena& arena) const override;

    // -- editing --------------------------------------------------------------

    /// Starts editing in place: takes the focus, rises above everything, selects all.
    text_node& edit();
    /// The character index nearest to the window x coordinate.
    int closest_ix(double x) const;
    /// The characters a key press types under the current keyboard layout.
    std::string chars_for_key_press(const event& e);
    void set_ibeam_cursor();
    void set_arrow_cursor();

    void on_mouse_enter(const event& e) override;
    void on_mouse_exit(const event& e) override;
    void on_mouse_move(const event& e) override;
    void on_mouse_down(const event& e) override;
    void on_mouse_click(const event& e) override;
    void on_mouse_drag(const event& e) override;
    void on_lose_focus() override;
    void on_key_down(const event& e) override;
    void on_key_up(const event& e) override;

    static constexpr double editing_z = 1e30;
    static constexpr double click_catcher_z = 1e29;

    std::function<void()> on_text_changed;
    std::string text_value;
    std::string font_name = "Ubuntu Regular";
    double font_size = 14;
    bool editable = false;
    bool restrict_input = false;
    std::string allowed_chars;
    kiv::color color = colors::black;
    double advance_scale = 1;
    double line_spacing = 1;
    double kerning_scale = 1;
    /// 0, 1, 2 flush left; 6, 7, 8 flush right; anything else centred.
    int alignment = 1;
    /// A flush-left run that does not fit shows its start, ending in an
    /// ellipsis after its last whole character that fits, instead of showing
    /// its end; for names whose start tells them apart. Editing still scrolls
    /// to the caret.
    bool keep_start_visible = false;
    bool multiline = false;
    bool editing = false;
    mutable bool glyphs_dirty = true;
    std::uint32_t dead_key_state = 0;
    mutable const font::font_descr_t* font_cache = nullptr;
    mutable std::vector<font::glyph_descr> glyphs;
    std::string edit_text;
    /// Selection anchor and caret, in characters of edit_text.
    int anchor = 0;
    int caret = 0;
    /// Horizontal offset of the edited run; NaN until first set.
    mutable double scroll_x = std::numeric_limits<double>::quiet_NaN();
    std::chrono::system_clock::time_point last_input {};
    kiv::color selection_color = colors::vantor_blue;
    double saved_z = 0;

private:
    const font::font_descr_t* resolved_font_() const;
    trect<double> window_rect_() const;
    /// The rectangle whose bottom edge is the centred baseline.
    trect<double> centred_line_rect_(const trect<double>& r, const font::font_descr_t& f) const;
    double pen_(int index) const;
    int length_() const;
    /// The start of a run too wide for [left, limit]: the glyphs that fit
    /// whole before an ellipsis, then the ellipsis.
    void render_truncated_tail_(render::arena_vector<render::op::stroke_glyph>& out, double left, double limit,
                                double baseline, const font::font_descr_t& f) const;
    void render_flush_left_(render::arena_vector<render::op::stroke_glyph>& out, double run_start, double left,
                            double limit, double baseline) const;
    void render_multiline_(render::pass_list& passes, dyn_arena& arena, const trect<double>& r,
                           const font::font_descr_t& f) const;
    void render_editing_(render::pass_list& passes, dyn_arena& arena, const trect<double>& r,
                         const font::font_descr_t& f) const;

    void scroll_caret_into_view_();
    void delete_selection_();
    void insert_at_caret_(const std::string& chars, bool keep_selected);
    void copy_selection_() const;
    bool paste_();
    void type_key_(const event& e);
    bool is_white_space_at_(int index) const;
};

} // namespace kiv
