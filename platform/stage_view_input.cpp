#include "platform/stage_view_input.h"

#include "platform/gdk_keyboard_layout.h"
#include "platform/gtk_guard.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>

namespace platform {
namespace {

constexpr guint left_button = 1, right_button = 3;
// How often a scroll burst is checked for its end while it lasts.
constexpr guint scroll_check_ms = 30;

kiv::event pointer_event(kiv::event_type type, double x, double y, guint state)
{
    kiv::event e;
    e.type = type;
    e.position = {x, y};
    e.modifiers = modifiers_from_gdk(state);
    return e;
}

// XDND messages carry no key state, so GTK's current event has none during a
// drag from another program: the keys held are asked of the X server, whose
// modifier state stands even while the drag source holds the keyboard.
guint held_modifier_state(GtkWidget* widget)
{
    GdkModifierType state {};
    if (gtk_get_current_event_state(&state))
        return state;
    GdkWindow* window = gtk_widget_get_window(widget);
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (window != nullptr && pointer != nullptr)
        gdk_window_get_device_position(window, pointer, nullptr, nullptr, &state);
    return state;
}

kiv::event drag_event(GtkWidget* widget, kiv::event_type type, gint x, gint y)
{
    kiv::event e = pointer_event(type, x, y, held_modifier_state(widget));
    e.phase = kiv::event_phase::changed;
    return e;
}

kiv::event_phase phase_of(GdkTouchpadGesturePhase phase)
{
    switch (phase)
    {
    case GDK_TOUCHPAD_GESTURE_PHASE_BEGIN: return kiv::event_phase::began;
    case GDK_TOUCHPAD_GESTURE_PHASE_UPDATE: return kiv::event_phase::changed;
    case GDK_TOUCHPAD_GESTURE_PHASE_END: return kiv::event_phase::ended;
    default: return kiv::event_phase::none;
    }
}

std::vector<std::string> file_paths(GtkSelectionData* data)
{
    std::vector<std::string> paths;
    gchar** uris = gtk_selection_data_get_uris(data);
    if (uris == nullptr)
        return paths;
    for (gchar** u = uris; *u != nullptr; ++u)
        // Only local files: other URIs have no path to import.
        if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr))
        {
            paths.emplace_back(path);
            g_free(path);
        }
    g_strfreev(uris);
    return paths;
}

} // namespace

struct view_input_callbacks
{
    using self_t = stage_view_input;

    static gboolean button_press(GtkWidget* area, GdkEventButton* b, gpointer data)
    {
        auto& self = *static_cast<self_t*>(data);
        // GDK adds its own double and triple press events: the count is made here.
        if (b->type != GDK_BUTTON_PRESS)
            return TRUE;
        if (b->button != left_button && b->button != right_button)
            return FALSE;
        gtk_widget_grab_focus(area);
        self.pointer = {b->x, b->y};
        gint double_click_ms = 400, double_click_distance = 5;
        g_object_get(gtk_widget_get_settings(area), "gtk-double-click-time", &double_click_ms,
                     "gtk-double-click-distance", &double_click_distance, nullptr);
        const int button = b->button == left_button ? 0 : 1;
        const bool again = button == self.last_press_button && b->time - self.last_press_time <= guint(double_click_ms)
                           && std::abs(b->x - self.last_press_position.x) <= double_click_distance
                           && std::abs(b->y - self.last_press_position.y) <= double_click_distance;
        self.click_count = again && self.click_count < 255 ? self.click_count + 1 : 1;
        self.last_press_time = b->time;
        self.last_press_button = button;
        self.last_press_position = {b->x, b->y};

        kiv::event e = pointer_event(kiv::event_type::mouse_down, b->x, b->y, b->state);
        e.button = button;
        e.click_count = self.click_count;
        self.route(e);
        return TRUE;
    }

    static gboolean button_release(GtkWidget*, GdkEventButton* b, gpointer data)
    {
        auto& self = *static_cast<self_t*>(data);
        // The right button's release takes the default path: nothing reaches the nodes.
        if (b->button != left_button)
            return FALSE;
        self.pointer = {b->x, b->y};
        kiv::event e = pointer_event(kiv::event_type::mouse_up, b->x, b->y, b->state);
        e.click_count = self.click_count;
        self.route(e);
        return TRUE;
    }

    static gboolean motion(GtkWidget*, GdkEventMotion* m, gpointer data)
    {
        auto& self = *static_cast<self_t*>(data);
        self.pointer = {m->x, m->y};
        kiv::event_type type = kiv::event_type::mouse_move;
        if ((m->state & GDK_BUTTON1_MASK) != 0)
            type = kiv::event_type::mouse_drag;
        else if ((m->state & (GDK_BUTTON2_MASK | GDK_BUTTON3_MASK)) != 0)
            return FALSE;
        self.route(pointer_event(type, m->x, m->y, m->state));
        return TRUE;
    }

    static gboolean leave(GtkWidget*, GdkEventCrossing* c, gpointer data)
    {
        // Into a window inside the area the pointer is still over the view.
        if (c->detail == GDK_NOTIFY_INFERIOR)
            return FALSE;
        auto& self = *static_cast<self_t*>(data);
        self.route(pointer_event(kiv::event_type::mouse_exit, c->x, c->y, c->state));
        return FALSE;
    }

    static gboolean scroll(GtkWidget*, GdkEventScroll* s, gpointer data)
    {
        auto& self = *static_cast<self_t*>(data);
        gdk_scroll_input input;
        using d = gdk_scroll_input::direction_t;
        switch (s->direction)
        {
        case GDK_SCROLL_UP: input.direction = d::up; break;
        case GDK_SCROLL_DOWN: input.direction = d::down; break;
        case GDK_SCROLL_LEFT: input.direction = d::left; break;
        case GDK_SCROLL_RIGHT: input.direction = d::right; break;
        default: input.direction = d::smooth; break;
        }
        input.delta_x = s->delta_x;
        input.delta_y = s->delta_y;
        input.is_stop = gdk_event_is_scroll_stop_event(reinterpret_cast<GdkEvent*>(s));
        GdkDevice* device = gdk_event_get_source_device(reinterpret_cast<GdkEvent*>(s));
        input.from_mouse = device != nullptr && gdk_device_get_source(device) == GDK_SOURCE_MOUSE;
        input.state = s->state;
        input.position = {s->x, s->y};
        self.pointer = input.position;
        for (const auto& e : self.scrolls.translate(input, scroll_phaser::clock::now()))
            self.route(e);
        if (self.scroll_timer == 0 && self.scrolls.deadline())
            self.scroll_timer = g_timeout_add(scroll_check_ms, scroll_check, &self);
        return TRUE;
    }

    static gboolean scroll_check(gpointer data)
    {
        auto& self = *static_cast<self_t*>(data);
        if (const auto end = self.scrolls.expire(scroll_phaser::clock::now()))
            self.route(*end);
        if (self.scrolls.deadline())
            return G_SOURCE_CONTINUE;
        self.scroll_timer = 0;
        return G_SOURCE_REMOVE;
    }

    static gboolean key(GtkWidget*, GdkEventKey* k, gpointer data)
    {
        auto& self = *static_cast<self_t*>(data);
        gdk_key_input input;
        input.press = k->type == GDK_KEY_PRESS;
        input.hardware_keycode = k->hardware_keycode;
        input.keyval = k->keyval;
        input.state = k->state;
        input.group = k->group;
        input.pointer = self.pointer;
        if (const auto e = self.keys.translate(input))
            self.route(*e);
        return TRUE;
    }

    static gboolean focus_out(GtkWidget*, GdkEventFocus*, gpointer data)
    {
        auto& self = *static_cast<self_t*>(data);
        // The releases of keys held now go elsewhere: they start afresh on return.
        self.keys.reset();
        auto& impl = kiv::detail::impl_of(self.stage);
        impl.last_modifier_flags = 0;
        if (impl.reset_shortcut_state)
            guarded(self.stage, [&] { impl.reset_shortcut_state(); });
        return FALSE;
    }

    static gboolean touchpad(GtkWidget*, GdkEvent* event, gpointer data)
    {
        auto& self = *static_cast<self_t*>(data);
        if (event->type == GDK_TOUCHPAD_PINCH)
        {
            const auto& p = event->touchpad_pinch;
            const auto phase = static_cast<GdkTouchpadGesturePhase>(p.phase);
            if (phase == GDK_TOUCHPAD_GESTURE_PHASE_BEGIN)
                self.pinch_scale = 1;
            kiv::event magnify = pointer_event(kiv::event_type::mouse_magnify, p.x, p.y, p.state);
            magnify.phase = phase_of(phase);
            // The toolkit wants the change since the last event, GDK gives the scale since the start.
            magnify.value = p.scale - self.pinch_scale;
            self.pinch_scale = p.scale;
            self.route(magnify);
            if (p.angle_delta != 0)
            {
                kiv::event rotate = magnify;
                rotate.type = kiv::event_type::mouse_rotate;
                rotate.handled = false;
                // Counter-clockwise is positive for the toolkit, negative for GDK.
                rotate.value = -p.angle_delta * 180 / std::numbers::pi;
                self.route(rotate);
            }
            return TRUE;
        }
        if (event->type == GDK_TOUCHPAD_SWIPE)
        {
            const auto& s = event->touchpad_swipe;
            const auto phase = static_cast<GdkTouchpadGesturePhase>(s.phase);
            if (phase == GDK_TOUCHPAD_GESTURE_PHASE_BEGIN)
                self.swipe_sum = {};
            self.swipe_sum.x += s.dx;
            self.swipe_sum.y += s.dy;
            if (phase != GDK_TOUCHPAD_GESTURE_PHASE_END)
                return TRUE;
            // One swipe event per gesture, its direction as the content should move.
            kiv::event swipe = pointer_event(kiv::event_type::mouse_swipe, s.x, s.y, s.state);
            swipe.phase = kiv::event_phase::none;
            const auto sign = [](double v) { return v > 0 ? -1.0 : v < 0 ? 1.0 : 0.0; };
            if (std::abs(self.swipe_sum.x) >= std::abs(self.swipe_sum.y))
                swipe.delta = {sign(self.swipe_sum.x), 0};
            else
                swipe.delta = {0, sign(self.swipe_sum.y)};
            self.route(swipe);
            return TRUE;
        }
        return FALSE;
    }

    static gboolean drag_motion(GtkWidget* area, GdkDragContext*, gint x, gint y, guint, gpointer data)
    {
        auto& self = *static_cast<self_t*>(data);
        flush_drag_exit(self);
        const auto type = self.drag_inside ? kiv::event_type::drag_move : kiv::event_type::drag_enter;
        self.drag_inside = true;
        self.route(drag_event(area, type, x, y));
        return TRUE;
    }

    // GTK reports a leave just before every drop as well: the exit waits for
    // the loop to come round, and a drop in between cancels it.
    static void drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer data)
    {
        auto& self = *static_cast<self_t*>(data);
        if (self.drag_inside && self.pending_drag_exit == 0)
            self.pending_drag_exit = g_idle_add(drag_exit_now, &self);
    }

    static gboolean drag_exit_now(gpointer data)
    {
        auto& self = *static_cast<self_t*>(data);
        self.pending_drag_exit = 0;
        self.drag_inside = false;
        kiv::event e = drag_event(self.area, kiv::event_type::drag_exit, 0, 0);
        e.position = self.pointer;
        self.route(e);
        return G_SOURCE_REMOVE;
    }

    static void flush_drag_exit(self_t& self)
    {
        if (self.pending_drag_exit == 0)
            return;
        g_source_remove(self.pending_drag_exit);
        drag_exit_now(&self);
    }

    static gboolean drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer data)
    {
        auto& self = *static_cast<self_t*>(data);
        if (self.pending_drag_exit != 0)
        {
            g_source_remove(self.pending_drag_exit);
            self.pending_drag_exit = 0;
        }
        return TRUE;
    }

    static void data_received(GtkWidget* area, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection,
                              guint, guint time, gpointer data)
    {
        auto& self = *static_cast<self_t*>(data);
        self.drag_inside = false;
        self.pointer = {double(x), double(y)};
        const auto paths = file_paths(selection);
        const auto modifiers = modifiers_from_gdk(held_modifier_state(area));
        bool taken = false;
        guarded(self.stage, [&] { taken = kiv::detail::impl_of(self.stage).drop_files({double(x), double(y)}, paths, modifiers); });
        gtk_drag_finish(context, taken, FALSE, time);
    }
};

stage_view_input::stage_view_input(kiv::stage& stage, GtkWidget* area) : stage(stage), area(area)
{
    using cb = view_input_callbacks;
    // The display is open by now: shortcut texts and typing follow the desktop's layout.
    static const bool layout_installed = [] {
        use_desktop_keyboard_layout();
        return true;
    }();
    (void)layout_installed;
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK
                                    | GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK
                                    | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK | GDK_TOUCHPAD_GESTURE_MASK);
    const auto connect = [&](const char* signal, GCallback callback) {
        handlers_.push_back(g_signal_connect(area, signal, callback, this));
    };
    connect("button-press-event", G_CALLBACK(cb::button_press));
    connect("button-release-event", G_CALLBACK(cb::button_release));
    connect("motion-notify-event", G_CALLBACK(cb::motion));
    connect("scroll-event", G_CALLBACK(cb::scroll));
    connect("leave-notify-event", G_CALLBACK(cb::leave));
    connect("key-press-event", G_CALLBACK(cb::key));
    connect("key-release-event", G_CALLBACK(cb::key));
    connect("focus-out-event", G_CALLBACK(cb::focus_out));
    connect("event", G_CALLBACK(cb::touchpad));

    const GtkTargetEntry targets[] = {{const_cast<gchar*>("qv.kiv.json"), 0, 0},
                                      {const_cast<gchar*>("text/uri-list"), 0, 1}};
    // A file manager offers only a move while Shift is held, and Shift asks for one
    // track: moves are taken too. The files are only read, and the finish never
    // asks the source to delete them.
    gtk_drag_dest_set(area, GTK_DEST_DEFAULT_ALL, targets, 2,
                      GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    connect("drag-motion", G_CALLBACK(cb::drag_motion));
    connect("drag-leave", G_CALLBACK(cb::drag_leave));
    connect("drag-drop", G_CALLBACK(cb::drag_drop));
    connect("drag-data-received", G_CALLBACK(cb::data_received));
}

stage_view_input::~stage_view_input()
{
    for (const auto id : handlers_)
        g_signal_handler_disconnect(area, id);
    if (scroll_timer != 0)
        g_source_remove(scroll_timer);
    if (pending_drag_exit != 0)
        g_source_remove(pending_drag_exit);
}

bool stage_view_input::route(const kiv::event& e) noexcept
{
    bool handled = false;
    guarded(stage, [&] { handled = stage.route(e); });
    return handled;
}

} // namespace platform
