#include "platform/gtk_menus.h"

#include "platform/gtk_guard.h"
#include "platform/key_translation.h"
#include "platform/stage_window.h"
#include "ui_toolkit/curve_helpers.h"
#include "ui_toolkit/gesture_description.h"
#include "ui_toolkit/native_menu.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <gtk/gtk.h>

#include <functional>
#include <memory>

namespace platform {
namespace {

constexpr int font_px = 14;
// The label starts this far in, where the check column and the icon go.
constexpr int icon_column_px = 22;
// A row is this much wider than its measured columns.
constexpr int row_extra_width = 40;

void set_font(GtkWidget* label, const char* family)
{
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family);
    pango_font_description_set_absolute_size(font, font_px * PANGO_SCALE);
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_font_desc_new(font));
    gtk_label_set_attributes(GTK_LABEL(label), attrs);
    pango_attr_list_unref(attrs);
    pango_font_description_free(font);
}

GtkWidget* label_in(const std::string& text, const char* family)
{
    GtkWidget* label = gtk_label_new(text.c_str());
    if (family != nullptr)
        set_font(label, family);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    return label;
}

GtkWidget* icon_of(const kiv::stage& stage, const kiv::menu_row_text& row)
{
    if (!row.glyph.empty())
        return label_in(row.glyph, "Material Icons");
    if (row.drawn_image < 0)
        return nullptr;
    const kiv::image picture(kiv::named_image_t {&stage.image_library, row.drawn_image, kiv::colors::transparent});
    const auto native = picture.create_native_image();
    if (native.representations.empty())
        return nullptr;
    const auto& rep = native.representations.front();
    GBytes* bytes = g_bytes_new(rep.rgba.data(), rep.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, rep.width, rep.height,
                                                  rep.width * 4);
    GtkWidget* widget = gtk_image_new_from_pixbuf(pixbuf);
    g_object_unref(pixbuf);
    g_bytes_unref(bytes);
    return widget;
}

// The row of a leaf: icon, label and shortcut, the shortcut in the mono font at the right.
GtkWidget* row_of(const kiv::stage& stage, const kiv::menu_item_t& item, bool main_menu)
{
    const auto row = kiv::row_text(stage, item);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    GtkWidget* icon_slot = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_size_request(icon_slot, icon_column_px, -1);
    if (GtkWidget* icon = icon_of(stage, row))
        gtk_box_pack_start(GTK_BOX(icon_slot), icon, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), icon_slot, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), label_in(row.label, main_menu ? nullptr : "Ubuntu"), TRUE, TRUE, 0);
    GtkWidget* shortcut = label_in(row.shortcut, "Ubuntu Mono");
    gtk_widget_set_margin_start(shortcut, 24);
    gtk_box_pack_end(GTK_BOX(box), shortcut, FALSE, FALSE, 0);
    return box;
}

kiv::event mouse_up_now(const kiv::stage& stage)
{
    kiv::event e;
    e.type = kiv::event_type::mouse_up;
    e.position = kiv::detail::impl_of(stage).last_pointer_position;
    GdkModifierType state {};
    if (gtk_get_current_event_state(&state))
        e.modifiers = modifiers_from_gdk(state);
    return e;
}

// The size of a text in a family (null: the menu's own font) at the menus' size.
kiv::tsize<double> text_size(GtkWidget* reference, const std::string& text, const char* family)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(reference, text.c_str());
    PangoFontDescription* font = family != nullptr
                                     ? pango_font_description_new()
                                     : pango_font_description_copy(pango_context_get_font_description(
                                           pango_layout_get_context(layout)));
    if (family != nullptr)
        pango_font_description_set_family(font, family);
    pango_font_description_set_absolute_size(font, font_px * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    pango_font_description_free(font);
    g_object_unref(layout);
    return {double(w), double(h)};
}

kiv::tsize<double> icon_size(GtkWidget* reference, const kiv::menu_item_t& item)
{
    if (const auto* glyph = std::get_if<kiv::icon>(&item.icon))
        return text_size(reference, kiv::to_utf8(static_cast<char32_t>(*glyph)), "Material Icons");
    if (const auto* picture = std::get_if<kiv::image>(&item.icon))
    {
        const auto size = picture->size();
        return {double(size.w), double(size.h)};
    }
    return {};
}

// Every row of a level gets one size, measured from all its items, as the
// toolkit's rows line up their columns.
kiv::tsize<double> level_row_size(GtkWidget* reference, const std::vector<kiv::menu_item_t>& items, bool main_menu)
{
    std::vector<kiv::menu_item_metrics> level;
    level.reserve(items.size());
    for (const auto& item : items)
    {
        kiv::menu_item_metrics m;
        m.icon = icon_size(reference, item);
        m.text_width = text_size(reference, item.text, main_menu ? nullptr : "Ubuntu").w;
        const auto shortcut = kiv::gesture::shortcut_text(item);
        m.shortcut_width = text_size(reference, shortcut.value_or("\u2713 "), nullptr).w;
        level.push_back(m);
    }
    return kiv::menu_row_size(level);
}

using choose_fn = std::function<void(int tag)>;

// Each leaf's activate signal calls the choice with its tag.
struct leaf_binding
{
    choose_fn* choose;
    int tag;
};

void build_level(kiv::stage& stage, GtkMenuShell* shell, const std::vector<kiv::menu_item_t>& items,
                 choose_fn* choose, bool main_menu, const std::function<void(GtkWidget*)>& on_submenu)
{
    const auto row_size = level_row_size(GTK_WIDGET(shell), items, main_menu);
    for (const auto& item : items)
    {
        if (kiv::is_separator(item))
        {
            gtk_menu_shell_append(shell, gtk_separator_menu_item_new());
            continue;
        }
        GtkWidget* entry = gtk_menu_item_new();
        gtk_widget_set_sensitive(entry, item.enabled);
        if (item.children.empty())
        {
            GtkWidget* row = row_of(stage, item, main_menu);
            gtk_widget_set_size_request(row, int(row_size.w) + row_extra_width, int(row_size.h));
            gtk_container_add(GTK_CONTAINER(entry), row);
            auto* binding = new leaf_binding {choose, item.id};
            g_signal_connect_data(
                entry, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                    const auto* b = static_cast<leaf_binding*>(data);
                    (*b->choose)(b->tag);
                }),
                binding, [](gpointer data, GClosure*) { delete static_cast<leaf_binding*>(data); }, GConnectFlags(0));
        }
        else
        {
            // Inside a menu a submenu's title lines up with the leaves' labels; on the
            // menu bar it is a bare label.
            GtkWidget* title = GTK_IS_MENU_BAR(shell) ? label_in(item.text, main_menu ? nullptr : "Ubuntu")
                                                      : row_of(stage, item, main_menu);
            gtk_container_add(GTK_CONTAINER(entry), title);
            GtkWidget* submenu = gtk_menu_new();
            build_level(stage, GTK_MENU_SHELL(submenu), item.children, choose, main_menu, on_submenu);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), submenu);
            if (on_submenu)
                on_submenu(submenu);
        }
        gtk_menu_shell_append(shell, entry);
    }
}

struct popup_run
{
    GMainLoop* loop = nullptr;
    std::optional<chosen_menu_entry> chosen;
};

// The items of the main menu's last build with the choice that outlives each build.
struct main_menu_holder
{
    kiv::stage* stage = nullptr;
    std::shared_ptr<std::vector<kiv::menu_item_t>> items;
    choose_fn choose;
};

} // namespace

std::optional<chosen_menu_entry> run_popup_menu(kiv::stage& stage, kiv::tpoint<double> point,
                                                const std::vector<kiv::menu_item_t>& items)
{
    auto* area = static_cast<GtkWidget*>(content_view(stage));
    if (area == nullptr || !gtk_widget_get_realized(area) || items.empty())
        return std::nullopt;

    popup_run run;
    choose_fn choose = [&](int tag) { run.chosen = chosen_menu_entry {tag, mouse_up_now(stage)}; };
    GtkWidget* menu = gtk_menu_new();
    g_object_ref_sink(menu);
    build_level(stage, GTK_MENU_SHELL(menu), items, &choose, false, {});
    gtk_widget_show_all(menu);
    gtk_menu_attach_to_widget(GTK_MENU(menu), area, nullptr);
    run.loop = g_main_loop_new(nullptr, FALSE);
    // GTK closes the menu before it activates the chosen entry, in the same
    // dispatch: the loop ends with the choice known.
    const gulong closed = g_signal_connect_swapped(menu, "deactivate", G_CALLBACK(g_main_loop_quit), run.loop);

    GtkWidget* top = gtk_widget_get_toplevel(area);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(area, top, int(point.x), int(point.y), &x, &y);
    const GdkRectangle at {x, y, 1, 1};
    GdkEvent* trigger = gtk_get_current_event();
    gtk_menu_popup_at_rect(GTK_MENU(menu), gtk_widget_get_window(top), &at, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
    if (trigger != nullptr)
        gdk_event_free(trigger);
    // A menu that could not take the pointer never shows, and would never close.
    if (gtk_widget_get_mapped(menu) || gtk_widget_get_visible(menu))
        g_main_loop_run(run.loop);
    g_signal_handler_disconnect(menu, closed);
    gtk_menu_detach(GTK_MENU(menu));
    gtk_widget_destroy(menu);
    g_object_unref(menu);
    g_main_loop_unref(run.loop);
    gtk_widget_grab_focus(area);
    return run.chosen;
}

void install_main_menu(kiv::stage& stage, std::vector<kiv::menu_item_t> items)
{
    auto* bar = static_cast<GtkWidget*>(menu_bar(stage));
    if (bar == nullptr)
        return;
    auto* holder = static_cast<main_menu_holder*>(g_object_get_data(G_OBJECT(bar), "vyr-menu-holder"));
    if (holder == nullptr)
    {
        holder = new main_menu_holder;
        holder->stage = &stage;
        g_object_set_data_full(G_OBJECT(bar), "vyr-menu-holder", holder,
                               [](gpointer data) { delete static_cast<main_menu_holder*>(data); });
        holder->choose = [holder](int tag) {
            // Run once the menu has closed, against the build it came from even
            // when the handler installs a new one.
            struct pending
            {
                kiv::stage* stage;
                std::shared_ptr<std::vector<kiv::menu_item_t>> items;
                int tag;
                kiv::event event;
            };
            auto* p = new pending {holder->stage, holder->items, tag, mouse_up_now(*holder->stage)};
            g_idle_add_full(
                G_PRIORITY_DEFAULT_IDLE,
                +[](gpointer data) -> gboolean {
                    const auto* q = static_cast<pending*>(data);
                    kiv::choose_menu_item(*q->stage, *q->items, q->tag, q->event);
                    return G_SOURCE_REMOVE;
                },
                p, [](gpointer data) { delete static_cast<pending*>(data); });
        };
    }
    holder->items = std::make_shared<std::vector<kiv::menu_item_t>>(std::move(items));

    GList* old = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* l = old; l != nullptr; l = l->next)
        gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(old);

    const auto on_open = [holder](GtkWidget* submenu) {
        g_signal_connect_swapped(submenu, "show", G_CALLBACK(+[](gpointer data) {
                                     auto* h = static_cast<main_menu_holder*>(data);
                                     guarded(*h->stage, [&] { kiv::end_menu_interaction(*h->stage); });
                                 }),
                                 holder);
    };
    build_level(stage, GTK_MENU_SHELL(bar), *holder->items, &holder->choose, true, on_open);
    if (holder->items->empty())
    {
        gtk_widget_hide(bar);
        gtk_widget_set_no_show_all(bar, TRUE);
    }
    else
    {
        gtk_widget_set_no_show_all(bar, FALSE);
        gtk_widget_show_all(bar);
    }
}

} // namespace platform
