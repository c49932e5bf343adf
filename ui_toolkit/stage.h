#pragma once
// The toolkit's handle on the one window: its fonts and sprites, the resize
// signal that node layouts follow, and the implementation with the node
// registry, focus, cursor and clipboard. Passed to every node's constructor.
// Main thread only.
#include "ui_toolkit/font.h"
#include "ui_toolkit/image_library.h"
#include "ui_toolkit/menu_item.h"

#include <boost/filesystem/path.hpp>
#include <boost/signals2/signal.hpp>
#include <nlohmann/json.hpp>

#include "ui_toolkit/alert.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace kiv {

class stage_impl;
class mouse_cursor;

class stage
{
public:
    /// A stage with empty libraries and no window.
    stage();
    /// A stage over libraries already read (the window comes with show()).
    stage(font::library_t fonts, image_library_t images);
    /// Reads the font database, the glyph atlas, the sprite atlas and the sprite
    /// index, in that order; a resource that cannot be read throws kiv::resource_error.
    stage(const boost::filesystem::path& font_db, const boost::filesystem::path& font_atlas,
          const boost::filesystem::path& sprite_index, const boost::filesystem::path& sprite_atlas);
    ~stage();
    stage(const stage&) = delete;
    stage& operator=(const stage&) = delete;

    /// Opens the window with its frame loop, then calls the builder of the first screen.
    void show(const std::function<void()>& builder);
    /// Records a user edit in the undo history (performing it first with `run_now`).
    void perform_undo_action(std::string name, std::function<void()> do_action, std::function<void()> undo_action,
                             bool run_now);
    /// The id of the last complete undo step (0 for none, negative while a group is open);
    /// record it when the song is loaded or saved.
    std::int32_t undo_position() const noexcept;
    /// True when the song differs from its state at `recorded_position`.
    bool changed_since(std::int32_t recorded_position) const noexcept;
    /// Runs a modal alert; the callback gets 1000 + the pressed button's index.
    void show_alert(const std::string& title, const std::string& text, alert_style style,
                    const std::vector<std::string>& buttons, const std::function<void(alert_button)>& callback);
    /// Stores the cursor and makes it the window's current cursor.
    void mouse_cursor(const kiv::mouse_cursor& cursor);
    /// Writes a payload to the general pasteboard; "system_string" writes plain text.
    void clipboard_contents(std::string type, nlohmann::json data) const;
    /// Shows the items as a context menu at `point` of the window's content and
    /// blocks until it closes; the press that opened it is forgotten, so no click
    /// follows. True when an item was chosen.
    bool popup_menu(tpoint<double> point, const std::vector<menu_item_t>& items) const;
    /// Makes the children of `root` the window's main menu.
    void system_menu(menu_item_t root);
    /// Installs the function that receives exceptions escaping event handling.
    void exception_handler(std::function<void(const std::exception&)> handler);

    font::library_t font_library;
    image_library_t image_library;
    /// Emitted when a root is installed and when the window's content is resized.
    boost::signals2::signal<void()> resize_signal;
    std::unique_ptr<stage_impl> impl;
};

} // namespace kiv
