#include "ui_toolkit/native_menu.h"

#include "platform/gtk_menus.h"
#include "ui_toolkit/gesture_description.h"
#include "ui_toolkit/popup_background.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"
#include "ui_toolkit/curve_helpers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kiv {
namespace {

void number_(std::vector<menu_item_t>& items, int& counter)
{
    for (auto& item : items)
    {
        item.id = counter++;
        if (!is_separator(item))
            number_(item.children, counter);
    }
}

struct format_suffix
{
    const char* image;
    const char* suffix;
};

// Plug-in formats are written out in the label rather than drawn.
constexpr format_suffix format_suffixes[] = {
    {"au_icon", "(LV2)"}, {"vst_icon", "(VST)"}, {"vst3_icon", "(VST3)"}, {"qv_icon", "(QV)"}};

constexpr const char* document_icon = "vantor-doc-icon_16x16";

} // namespace

std::vector<menu_item_t> number_menu_items(std::vector<menu_item_t> items)
{
    int counter = 0;
    number_(items, counter);
    return items;
}

const menu_item_t* find_menu_item(const std::vector<menu_item_t>& items, int id)
{
    for (const auto& item : items)
    {
        if (item.id == id)
            return &item;
        if (const auto* found = find_menu_item(item.children, id))
            return found;
    }
    return nullptr;
}

menu_row_text row_text(const stage& s, const menu_item_t& item)
{
    menu_row_text row;
    std::string prefix = item.checked ? "\u2713 " : "  ";
    std::string suffix;
    if (const auto* glyph = std::get_if<icon>(&item.icon))
        row.glyph = to_utf8(static_cast<char32_t>(*glyph));
    else if (const auto* img = std::get_if<image>(&item.icon))
        if (const auto* named = std::get_if<named_image_t>(img))
        {
            const auto& name = s.image_library.entries.at(static_cast<std::size_t>(named->index)).name;
            for (const auto& f : format_suffixes)
                if (name == f.image)
                    suffix = std::string(" ") + f.suffix;
            if (name == document_icon)
            {
                row.drawn_image = named->index;
                prefix += " ";
            }
        }
    row.label = prefix + item.text + suffix;
    row.shortcut = gesture::shortcut_text(item).value_or("");
    return row;
}

tsize<double> menu_row_size(const std::vector<menu_item_metrics>& level)
{
    constexpr double gap = 50, minimum_height = 20, icon_margin = 2;
    double icon = 0, text = 0, shortcut = 0, height = 0;
    for (const auto& m : level)
    {
        icon = std::max(icon, m.icon.w);
        text = std::max(text, std::trunc(m.text_width));
        shortcut = std::max(shortcut, std::trunc(m.shortcut_width));
        if (m.icon.h > height)
            height = m.icon.h + icon_margin;
    }
    return {icon + gap + text + shortcut, std::max(height, minimum_height)};
}

void end_menu_interaction(stage& s)
{
    auto& impl = kiv::detail::impl_of(s);
    if (const auto popup = impl.current_popup.lock(); popup && popup->parent != nullptr)
        popup->close();
    if (auto* text = dynamic_cast<text_node*>(impl.focus_node))
    {
        const auto keep = text->weak_from_this().lock();
        text->on_lose_focus();
        impl.mouse_down_event = event::null;
        impl.drag_receiver = nullptr;
        impl.focus_node = impl.previous_focus_node;
        impl.previous_focus_node = nullptr;
    }
}

bool choose_menu_item(stage& s, const std::vector<menu_item_t>& items, int id, const event& mouse_up)
{
    try
    {
        end_menu_interaction(s);
        const auto* item = find_menu_item(items, id);
        if (item == nullptr || !item->enabled || is_separator(*item) || !item->children.empty())
            return false;
        // A handler may rebuild the menu, and so free the list it lives in.
        const handler_t handler = item->handler;
        event e = mouse_up;
        e.type = event_type::mouse_up;
        handler.invoke(e);
        return true;
    }
    catch (const std::exception& error)
    {
        s.report_exception(error);
        return true;
    }
}

bool popup_menu(stage& s, tpoint<double> point, const std::vector<menu_item_t>& items)
{
    const auto numbered = number_menu_items(items);
    // Checked before anything is shown: a bad icon fails the whole menu.
    for (const auto& item : numbered)
        row_text(s, item);
    const auto chosen = platform::run_popup_menu(s, point, numbered);
    if (!chosen)
        return false;
    choose_menu_item(s, numbered, chosen->tag, chosen->event);
    return true;
}

void set_system_menu(stage& s, menu_item_t root)
{
    auto numbered = number_menu_items(std::move(root.children));
    platform::install_main_menu(s, std::move(numbered));
}

} // namespace kiv
