#pragma once
// Native menus of the stage's window: GtkMenu for context menus and the
// window's GtkMenuBar for the main menu, each leaf a row that shows the
// item's check column, icon, label and shortcut text in the toolkit's fonts.
// The items come numbered (their ids are the entries' tags). Main thread.
#include "ui_toolkit/event.h"
#include "ui_toolkit/geometry.h"
#include "ui_toolkit/menu_item.h"

#include <optional>
#include <vector>

namespace kiv {
class stage;
}

namespace platform {

/// The entry chosen in a context menu and the mouse-up event that chose it.
struct chosen_menu_entry
{
    int tag = -1;
    kiv::event event;
};

/// Shows the items as a context menu whose top-left corner is at `point` of the
/// content view and blocks, in a nested main loop that keeps every other source
/// of the loop running, until the menu closes. Nothing without a window.
std::optional<chosen_menu_entry> run_popup_menu(kiv::stage& stage, kiv::tpoint<double> point,
                                                const std::vector<kiv::menu_item_t>& items);

/// Makes the items the top-level entries of the window's menu bar, replacing the
/// previous ones; a chosen entry's item runs once the menu has closed. Opening the
/// menu ends the toolkit's own interaction. An empty list hides the bar.
void install_main_menu(kiv::stage& stage, std::vector<kiv::menu_item_t> items);

} // namespace platform
