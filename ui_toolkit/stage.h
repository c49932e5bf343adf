#pragma once
// The toolkit's handle on the one window: its fonts and sprites, the resize
// signal that node layouts follow, and the operations views use; its private
// implementation is the toolkit's and the window back end's (stage_access.h).
// Passed to every node's constructor. Main thread only, but visual_metronome.
#include "ui_toolkit/font.h"
#include "ui_toolkit/image_library.h"
#include "ui_toolkit/menu_item.h"

#include <boost/filesystem/path.hpp>
#include <boost/signals2/signal.hpp>
#include <nlohmann/json.hpp>

#include "ui_toolkit/alert.h"
#include "ui_toolkit/color.h"
#include "ui_toolkit/geometry.h"
#include "ui_toolkit/image.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kiv {

class stage_impl;
class stage_window;
class mouse_cursor;
class node;
class popup_background;
struct event;
enum class clipboard_type : int;
enum class system_mouse_cursor_type : int;

namespace gpu::opengl {
class renderer;
}

namespace detail {
/// The toolkit's and the window back end's way to the implementation (stage_access.h).
struct stage_access;
}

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
    /// Hands an exception that escaped event handling to the installed handler;
    /// nothing once the stage is being torn down.
    void report_exception(const std::exception& e) const;

    // -- the node tree, focus and the pointer -----------------------------------

    /// The root of the node tree.
    node* root() const noexcept;
    /// Installs a new root (null uninstalls) and emits the resize signal; returns it.
    node* root(std::shared_ptr<node>&& new_root);
    /// Gives `n` the keyboard focus, telling the previous holder.
    void focus(node& n);
    /// The node holding the keyboard focus; null for none.
    node* focus_node() const noexcept;
    /// The node holding the hover; null for none.
    node* hover_node() const noexcept;
    /// The nodes under the pointer, from the target up its ancestry.
    const std::vector<node*>& mouse_over_nodes() const noexcept;
    /// The position of the last pointer event, in window points.
    tpoint<double> last_pointer_position() const noexcept;
    /// True while a mouse drag is in progress.
    bool mouse_dragging() const noexcept;
    /// Forgets the node under a native drag, once its drag has been dealt with.
    void forget_drop_target() noexcept;
    /// Routes one input event to the node tree; true when a node handled it.
    bool route(const event& e);
    /// Clears the shortcut recogniser's partial matches (through its reset hook) and
    /// forgets the modifier flags held: keys pressed before a new screen, a question
    /// or a plug-in's own window take no part in what follows.
    void reset_keyboard_state();

    // -- the window -------------------------------------------------------------

    /// The window, from show() on; null before.
    stage_window* window() const noexcept;
    /// The content view's size in points; 0 x 0 without a window.
    tsize<double> window_content_size() const noexcept;
    /// Device pixels per point of the window's screen.
    double backing_scale_factor() const noexcept;
    /// The colour each frame is cleared with.
    color clear_color() const noexcept;
    void clear_color(color c) noexcept;
    /// Asked when the user closes the window; true lets it close.
    void close_requested(std::function<bool()> ask);
    /// The content view's renderer while it has a GL context; null otherwise.
    gpu::opengl::renderer* gl_renderer() const noexcept;
    /// The current system cursor type; null while an image cursor is current.
    const system_mouse_cursor_type* current_system_cursor() const noexcept;

    // -- overlays, images, popups -----------------------------------------------

    /// Shows or restarts the fading notice near the bottom of the window.
    void flash_message(const std::string& text, color text_color);
    /// A beat for the full-window flash. Any thread (the audio thread): sets a flag
    /// that the next frame takes up; never blocks or allocates. Nothing once the
    /// stage is being torn down.
    void visual_metronome(const std::string& text, color c) const noexcept;
    /// The sprite of that name; std::out_of_range for an unknown one.
    image named_image(const std::string& name) const;
    /// A backdrop over the whole window holding the keyboard focus; the caller adds
    /// the pop-up's content as its children.
    std::shared_ptr<popup_background> make_popup();

    // -- clipboard and undo -----------------------------------------------------

    /// The (type, payload) on a pasteboard: "file", "string", the envelope's type or "unknown".
    std::pair<std::string, nlohmann::json> clipboard_contents(clipboard_type which) const;
    /// Clears the general pasteboard when it still holds our own payload; nothing
    /// without a pasteboard or once the stage is being torn down.
    void clear_own_clipboard() const;
    /// Undoes the last step, or redoes the last undone one; unlike the Undo and
    /// Redo commands, also while a drag is in progress.
    void undo();
    void redo();
    /// Forgets every undo and redo step.
    void clear_undo_history();

    font::library_t font_library;
    image_library_t image_library;
    /// Emitted when a root is installed and when the window's content is resized.
    boost::signals2::signal<void()> resize_signal;

private:
    friend struct detail::stage_access;
    std::unique_ptr<stage_impl> impl;
};

} // namespace kiv
