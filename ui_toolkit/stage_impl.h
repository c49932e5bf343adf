#pragma once
// The stage's private state: the root of the node tree, the z-layer registry,
// the pointer, hover, focus and drag state, the frame arena, the cursor and
// the clipboard. Main thread only.
#include "ui_toolkit/clipboard.h"
#include "ui_toolkit/color.h"
#include "ui_toolkit/dyn_arena.h"
#include "ui_toolkit/geometry.h"
#include "ui_toolkit/image.h"
#include "ui_toolkit/mouse_cursor.h"
#include "ui_toolkit/render_pass.h"

#include <nlohmann/json.hpp>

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
class popup_background;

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
    /// Re-files a node whose z-index changed from `old_z`. An old z that is not 0 and
    /// not filed throws std::out_of_range.
    void node_zindex_changed(const node& n, double old_z);

    // -- focus and cursor -----------------------------------------------------

    /// Gives `n` the keyboard focus, telling the previous holder.
    void focus(node& n);
    void mouse_cursor(const kiv::mouse_cursor& cursor);
    /// The current system cursor type; null while an image cursor is current.
    const system_mouse_cursor_type* current_system_cursor() const noexcept;

    // -- the window -----------------------------------------------------------

    /// The content view's size in points; 0 x 0 without a window.
    tsize<double> window_content_size() const noexcept { return content_size_; }
    /// Device pixels per point of the window's screen.
    double backing_scale_factor() const noexcept { return backing_scale_; }
    /// Records a new content size and emits the resize signal (the window calls it).
    void content_resized(tsize<double> size);
    void backing_scale_changed(double scale) noexcept { backing_scale_ = scale; }

    /// Once per frame: the tree's update walk (only while the content has an area).
    void update();
    /// The frame's passes, layer by layer in ascending z.
    render::pass_list render_passes();

    // -- clipboard ------------------------------------------------------------

    void clipboard_contents(std::string type, nlohmann::json data) const;
    /// Writes the payload together with a plain-text form for other applications.
    void clipboard_contents(std::string type, nlohmann::json data, std::string plain_text) const;
    /// The (type, payload) on a pasteboard: "file", "string", the envelope's type or "unknown".
    std::pair<std::string, nlohmann::json> clipboard_contents(clipboard_type which) const;

    // -- popups, images, errors -----------------------------------------------

    /// A backdrop over the whole window holding the keyboard focus; the caller adds
    /// the pop-up's content as its children.
    std::shared_ptr<popup_background> make_popup();
    /// The sprite of that name; std::out_of_range for an unknown one.
    image named_image(const std::string& name) const;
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

private:
    void file_(node& n, double z);
    void unfile_(const node& n, double z);

    std::shared_ptr<node> root_;
    tsize<double> content_size_;
    double backing_scale_ = 1.0;
};

} // namespace kiv
