#pragma once
// The stage's private state: the root of the node tree, the z-layer registry,
// the pointer, hover, focus and drag state, the frame arena, the cursor and
// the clipboard. Main thread only.
#include "ui_toolkit/clipboard.h"
#include "ui_toolkit/color.h"
#include "ui_toolkit/dyn_arena.h"
#include "ui_toolkit/event.h"
#include "ui_toolkit/expr_recognizer.h"
#include "ui_toolkit/geometry.h"
#include "ui_toolkit/image.h"
#include "ui_toolkit/mouse_cursor.h"
#include "ui_toolkit/render_pass.h"
#include "ui_toolkit/stage_window.h"
#include "ui_toolkit/undo_history.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kiv {

class stage;
class node;
class text_node;
class popup_background;
struct file_dialog_builder;
enum class alert_style : int;
using alert_button = int;

namespace gpu::opengl {
class renderer;
}

class stage_impl
{
public:
    explicit stage_impl(kiv::stage& owner);
    ~stage_impl();
    stage_impl(const stage_impl&) = delete;
    stage_impl& operator=(const stage_impl&) = delete;

    // -- node registry --------------------------------------------------------

    /// Installs a new root: clears the z layers, binds the tree to the stage, files
    /// the root under z 0 and emits the resize signal. Null uninstalls; returns the root.
    node* root(std::shared_ptr<node>&& new_root);
    node* root() const noexcept { return root_.get(); }
    void set_node_stage(node& n);
    /// Registers a node that has just been attached; files it when its z-index is not 0.
    void add_node(node& n);
    /// Unregisters a detached or dying node; safe for nodes that are not filed.
    void remove_node(node* n);
    /// Re-files a node whose z-index changed from `old_z`; an old layer that does not
    /// hold it is left alone.
    void node_zindex_changed(const node& n, double old_z);

    // -- focus and cursor -----------------------------------------------------

    /// Gives `n` the keyboard focus, telling the previous holder.
    void focus(node& n);
    void mouse_cursor(const kiv::mouse_cursor& cursor);
    /// The current system cursor type; null while an image cursor is current.
    const system_mouse_cursor_type* current_system_cursor() const noexcept;

    // -- the window -----------------------------------------------------------

    /// Opens the window (1024 x 768, centred) with its frame loop, then calls the builder.
    void show(const std::function<void()>& builder);
    /// Stops the frame loop and releases the GL objects; the window stays until the stage goes.
    void close_window() noexcept;

    /// The content view's size in points; 0 x 0 without a window.
    tsize<double> window_content_size() const noexcept { return content_size_; }
    /// Device pixels per point of the window's screen.
    double backing_scale_factor() const noexcept { return backing_scale_; }
    /// Records a new content size and emits the resize signal (the window calls it).
    void content_resized(tsize<double> size);
    void backing_scale_changed(double scale) noexcept { backing_scale_ = scale; }

    /// Once per frame, while the content has an area: the tree's update hooks, then
    /// the flash message, a pending metronome beat and the metronome flash.
    void update();
    /// The frame's passes, layer by layer in ascending z.
    render::pass_list render_passes();

    // -- undo and redo --------------------------------------------------------

    /// Records an edit (performing it first with `run_now`); see undo_history::perform.
    void perform_undo_action(std::string name, std::function<void()> do_action, std::function<void()> undo_action,
                             bool run_now);
    void roll_back_undo_redo(std::vector<UndoActionStackEntry>& from, std::vector<UndoActionStackEntry>& to,
                             bool run_undo);
    /// The Undo and Redo commands: nothing while a mouse drag is in progress.
    void undo_command();
    void redo_command();
    std::int32_t undo_position() const noexcept { return undo.position(); }

    // -- overlays --------------------------------------------------------------

    /// Shows or restarts the fading notice near the bottom of the window.
    void flash_message(const std::string& text, color text_color);
    /// A beat for the white full-window flash. Any thread (the audio thread): sets a
    /// flag that the next frame takes up, nothing else; never blocks or allocates.
    void visual_metronome(const std::string& text, color c) const noexcept;

    // -- clipboard ------------------------------------------------------------

    void clipboard_contents(std::string type, nlohmann::json data) const;
    /// Writes the payload together with a plain-text form for other applications.
    void clipboard_contents(std::string type, nlohmann::json data, std::string plain_text) const;
    /// The (type, payload) on a pasteboard: "file", "string", the envelope's type or "unknown".
    std::pair<std::string, nlohmann::json> clipboard_contents(clipboard_type which) const;

    /// Files dropped on the window at `at` with the modifier keys held then: routes
    /// drag_drop while the drag pasteboard carries their paths. True when a node
    /// handled the drop.
    bool drop_files(tpoint<double> at, const std::vector<std::string>& paths, std::uint32_t modifiers = 0);
    /// The node a pointer event at `at` would target: layers from the top, each
    /// front to back.
    node* node_at(tpoint<double> at) const;

    // -- event routing ----------------------------------------------------------

    /// Routes one input event to the node tree: finds the target under the pointer,
    /// bubbles the event's hook up its ancestors, makes up clicks, drag steps, hover,
    /// mouse enter and exit, modifier key events and file-drag steps. Stores the
    /// result in `e.handled` and returns it. Main thread; may run nested.
    bool route(const event& e);
    /// Sends the hover node hover_exit and forgets it once `e` lies outside it.
    void handle_hover_loss(const event& e);
    /// Brings the mouse-over set up to date for `e.position` along the target's ancestry.
    void handle_mouse_over_change(node* target, const event& e);

    // -- popups, images, errors -----------------------------------------------

    /// A backdrop over the whole window holding the keyboard focus; the caller adds
    /// the pop-up's content as its children.
    std::shared_ptr<popup_background> make_popup();
    /// The sprite of that name; std::out_of_range for an unknown one.
    image named_image(const std::string& name) const;
    /// Runs a native alert modally and hands the chosen button (1000 + index) to the callback.
    void show_alert(const std::string& title, const std::string& text, alert_style style,
                    const std::vector<std::string>& buttons, const std::function<void(alert_button)>& callback) const;
    void exception_handler(std::function<void(const std::exception&)> handler);
    /// Hands an exception that escaped event handling to the installed handler.
    void report_exception(const std::exception& e) const;

    kiv::stage* owner;
    dyn_arena arena;
    color clear_color = colors::black;
    tpoint<double> last_pointer_position;
    std::function<void(const std::exception&)> exception_handler_;
    std::vector<node*> mouse_over_nodes;
    node* hover_node = nullptr;
    node* focus_node = nullptr;
    node* previous_focus_node = nullptr;
    node* drop_target = nullptr;
    node* drag_receiver = nullptr;
    std::weak_ptr<node> scroll_owner;
    std::map<double, std::vector<node*>> zindex_nodes;
    std::vector<node*> removed_while_routing;
    bool routing = false;
    bool mouse_dragging = false;
    std::weak_ptr<popup_background> current_popup;
    kiv::mouse_cursor mouse_cursor_;
    /// Clears the shortcut recogniser's partial matches; installed by the recogniser.
    std::function<void()> reset_shortcut_state;
    /// Makes a cursor the window's current one; installed by the window.
    std::function<void(const kiv::mouse_cursor&)> apply_cursor;
    std::unique_ptr<clipboard_backend> clipboard;
    /// The modifier flags of the last flags-changed event.
    std::uint64_t last_modifier_flags = 0;
    event mouse_down_event;
    event last_pointer_event;
    event current_event;
    event previous_event;
    /// Set by a drop: the next release that is neither a drag end nor a click is dropped.
    bool suppress_mouse_up = false;
    gesture::expr_recognizer_t recognizer;
    /// Asked when the user closes the window; true lets it close. The application
    /// installs its quit question; without one the window closes.
    std::function<bool()> close_requested;
    /// The window, from show() until the stage is destroyed.
    std::unique_ptr<stage_window> window;
    /// The content view's renderer while it has a GL context; the loop views upload
    /// their waveform rows through it.
    gpu::opengl::renderer* gl_renderer = nullptr;
    undo_history undo;

    text_node* flash_text = nullptr;
    std::int32_t flash_state = 3;
    std::chrono::steady_clock::time_point flash_start;
    double flash_level = 1.0;
    node* metronome_node = nullptr;
    std::int32_t metronome_state = 3;
    std::chrono::steady_clock::time_point metronome_start;
    double metronome_level = 1.0;
    mutable std::atomic<bool> metronome_trigger {false};
    /// The overlays' clock; tests step it by hand.
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };

private:
    node* hit_test_(const event& probe) const;
    bool dispatch_(node* target, const event& e);
    bool mouse_down_(node* target, const event& e);
    bool mouse_drag_(const event& e);
    bool mouse_up_(node* target, const event& e);
    bool mouse_move_(node* target, const event& e);
    bool scroll_(node* target, const event& e);
    /// The pointer left the view: hover ends and every node it was over gets its exit.
    bool pointer_left_(const event& e);
    bool flags_changed_(node* target, const event& e);
    bool drag_enter_(node* target, const event& e);
    bool drag_move_(node* target, const event& e);
    bool drag_drop_(node* target, const event& e);
    void finish_routing_(bool outer_routing);
    /// True for a node detached during the routing call that is still running.
    bool was_removed_(const node* n) const noexcept;

    void flash_step_();
    void take_up_metronome_trigger_();
    void metronome_step_();
    void lay_out_flash_();
    void file_(node& n, double z);
    void unfile_(const node& n, double z);

    std::shared_ptr<node> root_;
    tsize<double> content_size_;
    double backing_scale_ = 1.0;
};

} // namespace kiv
