#pragma once
// The base of every element of the user interface: a retained tree owned
// through shared pointers, each node with its rectangle and transform, a
// default rounded-rectangle look, flags, menu items, a layout function and
// one replaceable hook per event. Every event operation is virtual and by
// default calls its hook. Main thread only.
#include "ui_toolkit/affine_transform.h"
#include "ui_toolkit/color.h"
#include "ui_toolkit/event.h"
#include "ui_toolkit/geometry.h"
#include "ui_toolkit/menu_item.h"
#include "ui_toolkit/render_pass.h"
#include "ui_toolkit/render_state.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kiv {

class stage;
class graphics_context;
struct mouse_cursor_impl_t;

enum class transform_mode : int {
    /// The rectangle is window coordinates, whatever the ancestors do.
    absolute = 0,
    /// `stored_transform` maps the node's space into its parent's.
    matrix = 1,
    /// The rectangle is relative to the top-left corner of the parent's rectangle.
    relative = 2,
};

class node : public std::enable_shared_from_this<node>
{
public:
    using node_hook = std::function<void(node&)>;
    using event_hook = std::function<void(const event&)>;
    using render_hook = std::function<void(graphics_context&)>;
    using passes_function = std::function<render::pass_list(dyn_arena&)>;
    using layout_function = std::function<trect<double>(node&)>;

    /// Stores the stage and the parent; neither attaches nor registers the node.
    node(kiv::stage& stage, node* parent);
    virtual ~node();
    node(const node&) = delete;
    node& operator=(const node&) = delete;

    // -- tree ---------------------------------------------------------------

    /// Makes a T(stage, this, args...), attaches it with the virtual add_child_node
    /// and returns it.
    template <class T, class... Args>
    T& add_child(Args&&... args)
    {
        auto child = std::make_shared<T>(*stage_ptr, this, std::forward<Args>(args)...);
        T& made = *child;
        add_child_node(std::move(child));
        return made;
    }

    /// Appends and attaches the child; returns it.
    virtual node& add_child_node(std::shared_ptr<node>&& child);
    /// Inserts and attaches the child at `index` (0 to the number of children).
    virtual node& insert_child_node(int index, std::shared_ptr<node>&& child);
    /// Detaches one of this node's children and hands it back.
    virtual std::shared_ptr<node> remove_child(node* child);

    void stage_ptr_deep(kiv::stage* s);
    void deep_add_zshifted_nodes();
    void deep_remove_zshifted_nodes();

    /// The node's and every ancestor's interactive_flag.
    bool interactive() const noexcept;

    double z_index() const noexcept { return z_index_; }
    /// Stores the value and, when it differs and the node is attached to its
    /// stage, re-files the node in the stage's z layers.
    void z_index(double value);

    /// True when the parent chain ends at the stage's root.
    bool attached_to_stage() const noexcept;

    // -- geometry -------------------------------------------------------------

    virtual trect<double> bounds() const;
    /// Stores the rectangle and calls the bounds_changed hook.
    virtual void set_bounds(const trect<double>& r) noexcept;
    virtual affine_transform transform() const;
    virtual affine_transform global_transform() const;

    tpoint<double> local_to_global(const tpoint<double>& p) const;
    tpoint<double> global_to_local(const tpoint<double>& p) const;
    tsize<double> local_to_global(const tsize<double>& s) const;
    tsize<double> global_to_local(const tsize<double>& s) const;
    trect<double> local_to_global(const trect<double>& r) const;
    trect<double> global_to_local(const trect<double>& r) const;

    /// The union of the node's bounds and its descendants', in its own space.
    trect<double> deep_bounds() const;

    /// Installs the layout function: applied now when the node has a stage, again
    /// on every attach and on every resize of the window. Holds the node weakly.
    node& bounds(layout_function f);

    virtual bool currently_visible() const;

    // -- per frame ------------------------------------------------------------

    virtual void on_update();
    /// on_update, then every child's update_deep.
    virtual void update_deep();

    /// The default look and the render-passes function, in window coordinates.
    virtual render::pass_list render_passes(dyn_arena& arena) const;
    /// The passes of the subtree that belong to z layer `z`.
    virtual render::pass_list render_passes_deep(dyn_arena& arena, double z, const render_state& state) const;
    node& render_passes(passes_function f);
    node& render_end(render_hook f);
    /// The immediate drawing path, which nothing enters.
    virtual void render_deep(graphics_context&) {}
    virtual void render(graphics_context&) {}

    // -- events ---------------------------------------------------------------

    virtual void on_mouse_enter(const event& e);
    virtual void on_mouse_exit(const event& e);
    virtual void on_mouse_move(const event& e);
    virtual void on_mouse_down(const event& e);
    virtual void on_mouse_up(const event& e);
    virtual void on_mouse_click(const event& e);
    virtual void on_mouse_double_click(const event& e);
    virtual void on_mouse_drag(const event& e);
    virtual void on_mouse_magnify(const event& e);
    virtual void on_mouse_scroll(const event& e);
    virtual void on_mouse_swipe(const event& e);
    virtual void on_mouse_rotate(const event& e);
    virtual void on_hover_enter(const event& e);
    virtual void on_hover_exit(const event& e);
    virtual void on_lose_focus();
    virtual void on_focus();
    virtual void on_drag_enter(const event& e);
    virtual void on_drag_exit(const event& e);
    virtual bool on_drag_accept(const event& e);
    virtual void on_drag_drop(const event& e);
    virtual void on_drag_done(const event& e);
    virtual void on_drag_move(const event& e);
    virtual void on_drag_cancel(const event& e);
    virtual void on_key_down(const event& e);
    virtual void on_key_up(const event& e);

    /// The node of this subtree that should receive the event, or null.
    virtual node* event_destination(const event& e) const;

    /// The node's menu entries and shortcuts; a copy of menu_items by default.
    virtual std::vector<menu_item_t> menu();

    // -- data -----------------------------------------------------------------

    render_hook render_begin;
    render_hook render_end_;
    /// The stage; briefly null while add_child_node re-attaches the node.
    kiv::stage* stage_ptr;
    /// Non-owning; null for the root and for a detached node.
    node* parent;
    /// Later children draw over earlier ones and are hit first.
    std::vector<std::shared_ptr<node>> children;
    bool interactive_flag = true;

private:
    double z_index_ = 0.0;

public:
    trect<double> stored_bounds;
    color fill_color;
    color border_color;
    color glow_color;
    double border_width = 0.0;
    double glow_thickness = 0.0;
    double corner_radius = 0.0;
    bool visible = true;
    bool glow = false;
    bool selected = false;
    bool clip_children = false;
    affine_transform stored_transform;
    std::vector<menu_item_t> menu_items;
    std::function<void()> bounds_updater;
    boost::signals2::scoped_connection bounds_connection;

    node_hook bounds_changed;
    node_hook update;
    passes_function render_passes_function;
    event_hook mouse_enter;
    event_hook mouse_exit;
    event_hook mouse_down;
    event_hook mouse_up;
    event_hook mouse_move;
    event_hook mouse_click;
    event_hook mouse_double_click;
    event_hook mouse_drag;
    event_hook mouse_magnify;
    event_hook mouse_scroll;
    event_hook mouse_swipe;
    event_hook mouse_rotate;
    node_hook lose_focus;
    node_hook focus;
    event_hook hover_enter;
    event_hook hover_exit;
    event_hook key_up;
    event_hook key_down;
    event_hook drag_enter;
    event_hook drag_exit;
    std::function<bool(const event&)> drag_accept;
    event_hook drag_drop;
    event_hook drag_done;
    event_hook drag_move;
    event_hook drag_cancel;

    /// Cursor remembered by nodes that switch the cursor on hover.
    std::shared_ptr<const mouse_cursor_impl_t> saved_cursor;
    std::optional<tsize<double>> min_size;
    std::optional<tsize<double>> preferred_size;
    std::optional<tsize<double>> max_size;
    kiv::transform_mode transform_mode = kiv::transform_mode::matrix;

private:
    void attach_(node& child);
    void install_updater_connection_();
};

} // namespace kiv
