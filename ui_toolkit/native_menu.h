#pragma once
// Context menus and the main menu, built from the same menu items that serve
// as keyboard shortcuts. The toolkit numbers the entries, decides what each
// row shows and runs the chosen item; the platform layer shows the native
// menu. Main thread.
#include "ui_toolkit/event.h"
#include "ui_toolkit/geometry.h"
#include "ui_toolkit/menu_item.h"

#include <string>
#include <vector>

namespace kiv {

class stage;

/// The items with every entry's `id` set to its tag: a counter from 0 in depth-first
/// order, separators and submenu entries included, a submenu before its children.
std::vector<menu_item_t> number_menu_items(std::vector<menu_item_t> items);

/// The item of that id, searched depth first; null when none has it.
const menu_item_t* find_menu_item(const std::vector<menu_item_t>& items, int id);

/// What a menu row shows of an item, in the toolkit's own terms.
struct menu_row_text
{
    /// The check column ("✓ " or two blanks) and the text, with a plug-in format suffix.
    std::string label;
    /// The shortcut in the desktop's accelerator style; empty for none.
    std::string shortcut;
    /// The icon font's glyph as UTF-8; empty when the item has no glyph icon.
    std::string glyph;
    /// The library entry of a named image the row draws ("vantor-doc-icon_16x16"); -1 for none.
    int drawn_image = -1;
};

/// The row of one item. Throws std::out_of_range for a named image outside the library.
menu_row_text row_text(const stage& s, const menu_item_t& item);

/// The measured parts of one item of a menu level, in points.
struct menu_item_metrics
{
    tsize<double> icon;
    double text_width = 0;
    /// Of the shortcut text, or of "✓ " when the item has none.
    double shortcut_width = 0;
};

/// The one size of every row of a level: the widest icon + 50 + the widest text +
/// the widest shortcut (each truncated to whole points), and 2 points more than the
/// tallest icon, at least 20 high.
tsize<double> menu_row_size(const std::vector<menu_item_metrics>& level);

/// Ends the toolkit's own interaction before a menu acts: closes an open popup and
/// hands the focus of a text node back to the node that had it before.
void end_menu_interaction(stage& s);

/// Runs the enabled item of that id with a mouse-up event, after ending the
/// interaction. The handler is copied first, so it may rebuild the menu it came
/// from; what it throws goes to the stage's exception handler. True when one ran.
bool choose_menu_item(stage& s, const std::vector<menu_item_t>& items, int id, const event& mouse_up);

/// Shows the items as a context menu whose top-left corner is at `point` of the
/// window's content, blocks until it closes and then runs the chosen item.
/// True when an item was chosen.
bool popup_menu(stage& s, tpoint<double> point, const std::vector<menu_item_t>& items);

/// Replaces the window's main menu with one top-level entry per child of `root`.
void set_system_menu(stage& s, menu_item_t root);

} // namespace kiv
