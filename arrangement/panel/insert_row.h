#pragma once
// One insert of a track's chain as a row of its panel: the menu button, the
// plug-in's name (a click opens its editor, a right-click the replace menu),
// the power switch and the delete button. The rows never change the chain
// themselves: every change goes through the arrangement view, which rebuilds
// the panel, so the handlers hold ids and never rows. Main thread only.
#include "arrangement/panel/plugin_filters.h"
#include "arrangement/panel/row.h"

#include <string>

namespace Audio {
class Insert;
class Track;
} // namespace Audio
namespace kiv {
class text_button;
class text_node;
class text_toggle_button;
} // namespace kiv

namespace event_surface {

class arrangement_view;

class fx_list_item final : public panel_row
{
public:
    static constexpr double row_height = 28;

    fx_list_item(kiv::stage& stage, kiv::node* parent, Audio::Insert& insert, kiv::color color,
                 arrangement_view& view, Audio::Track& track, std::string name, plugin_filter filter);
    ~fx_list_item() override;

    void set_bounds(const kiv::trect<double>& r) noexcept override;
    void on_mouse_enter(const kiv::event& e) override;
    void on_mouse_down(const kiv::event& e) override;
    void on_drag_cancel(const kiv::event& e) override;
    /// "Copy", "Delete" (rows of the effects list only) and "Paste" (into slot 0).
    std::vector<kiv::menu_item_t> menu() override;

    /// The replace menu: the plug-in menu with the row's filter.
    std::vector<kiv::menu_item_t> choose_effect_menu();
    /// Writes the insert to the clipboard and returns its display name (empty when nothing was written).
    std::string copy_to_clipboard() const;
    /// The delete button's action: posted, by the insert's id.
    void delete_later();
    /// The power switch's action.
    void power(bool on);

    arrangement_view& view;
    Audio::Insert& insert;
    Audio::Track& track;
    kiv::color color;
    kiv::text_button* menu_button = nullptr;
    kiv::text_node* name_label = nullptr;
    kiv::text_toggle_button* power_toggle = nullptr;
    kiv::text_button* delete_button = nullptr;
    plugin_filter filter;

private:
    kiv::color state_color_() const;
    void open_editor_();
    void replace_with_(int plugin_id);
    void pop_up_menu_();
    std::string track_name_;
};

} // namespace event_surface
