#pragma once
// A stage without a window and a small font made in the test, for headless
// checks of nodes, text and widgets.
#include "ui_toolkit/event.h"
#include "ui_toolkit/font.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/render_pass.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

#include <memory>
#include <variant>
#include <vector>

namespace kiv::test {

/// Metrics of the test font, in em.
inline constexpr double test_ascender = 0.8;
inline constexpr double test_descender = -0.2;
inline constexpr double test_advance = 0.5;
inline constexpr double test_padding = 0.1;

/// "Ubuntu Regular": every printable ASCII character, 'é' (U+E9) and U+FFFD, each
/// 0.5 em wide; the ink box of code point c is 0.4 em wide and 0.7 em tall with
/// its top 0.7 em above the baseline; 'A' followed by 'V' kerns by -0.1 em.
/// Also "Material Icons Regular" with U+E5C5, U+E834 and U+E835.
font::library_t test_fonts();

/// A stage with the test fonts and a content view of the given size.
std::unique_ptr<stage> make_stage(double width = 800, double height = 600);

/// A fresh plain root installed on the stage.
node& install_root(stage& s);

event pointer_event(event_type type, double x, double y, int button = 0, std::uint8_t clicks = 1);
event scroll_event(event_phase phase, double dx, double dy);
event drag_event(event_phase phase, double x, double y);
event key_event(key_code code, std::uint32_t modifiers = 0, std::uint32_t character = 0);

/// The alternative index of every pass.
std::vector<std::size_t> pass_kinds(const render::pass_list& passes);

/// The ops of every pass of one kind, concatenated.
template <class Op>
std::vector<Op> ops_of(const render::pass_list& passes)
{
    std::vector<Op> all;
    for (const auto& p : passes)
        if (const auto* ops = std::get_if<render::arena_vector<Op>>(&p))
            all.insert(all.end(), ops->begin(), ops->end());
    return all;
}

} // namespace kiv::test
