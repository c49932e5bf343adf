#pragma once
// The header at the left end of a lane: a rounded plate in the track's
// colour with the track-type icon, the editable name and four small buttons
// (power, solo, audition, options). It follows its track every frame, glows
// while its lane is hovered, opens the lane's track panel on a click and the
// options menu on a right click, and reorders or duplicates tracks when it
// is dragged. Main thread only.
#include "arrangement/lanes/track_leader_look.h"
#include "ui_toolkit/fluent_node_base.h"
#include "ui_toolkit/image.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kiv {
class image_button;
class image_node;
class image_toggle_button;
class text_node;
} // namespace kiv

namespace event_surface {

class track_node;

/// A header's z-index, and the hovered lane's header's: the surface draws the
/// first in its own batch, the stage the second in a layer of its own.
inline constexpr double header_z = 1000;
inline constexpr double hovered_header_z = 1100;

class track_leader : public kiv::fluent_node_base<track_leader>
{
public:
    /// The header of `parent`, which must be a lane.
    track_leader(kiv::stage& stage, kiv::node* parent);
    /// Disconnects from the track's rename signal first.
    ~track_leader() override;

    /// Per frame: layout, the buttons' states, the colour and the glow.
    void on_update() override;
    /// A press of any button but the primary one opens the options menu there.
    void on_mouse_down(const kiv::event& e) override;
    /// A click on the plate opens or closes the lane's track panel.
    void on_mouse_click(const kiv::event& e) override;
    /// Makes the lane the surface's hovered lane.
    void on_hover_enter(const kiv::event& e) override;
    /// The header and its children as any node's, but only while it is the
    /// hovered header: every other header is drawn in the surface's batch.
    kiv::render::pass_list render_passes_deep(kiv::dyn_arena& arena, double z,
                                              const kiv::render_state& state) const override;

    /// Builds the options menu and shows it at a window point.
    void popup_options_menu(const kiv::tpoint<double>& at);
    /// The options menu as it would be shown now.
    std::vector<kiv::menu_item_t> options_menu();
    /// Gives the header's images the tint of the track's hue.
    void on_color_changed();

    /// The lane's place among the surface's lanes; -1 when it is not there.
    int lane_index() const;
    /// The track's power reads on.
    bool powered() const;
    /// True while this header's lane is the surface's hovered lane.
    bool hovered() const;

    track_node* lane;
    kiv::image_toggle_button* power_button = nullptr;
    kiv::image_toggle_button* solo_button = nullptr;
    kiv::image_toggle_button* audition_button = nullptr;
    kiv::image_button* options_button = nullptr;
    kiv::image_node* type_icon = nullptr;
    kiv::image_node* hover_audition_off_image = nullptr;
    kiv::image_node* hover_audition_on_image = nullptr;
    kiv::text_node* name_label = nullptr;
    double shown_hue = 0;
    double shown_saturation = 1.0;
    double shown_value = 0.3;
    float glow_level = 0;
    /// Header top-left minus the pointer at the start of a header drag; NaN outside one.
    kiv::tpoint<double> grab_offset;
    boost::signals2::scoped_connection rename_connection;

private:
    void lay_out_();
    void sync_buttons_();
    void ease_colors_();
    void name_edited_();
    /// The header drag's phases: ghost, live reorder, drop.
    void drag_(const kiv::event& e);
    /// Removes the drag's ghost from the window, if there is one.
    void drop_ghost_();
    /// Some other track of the song is soloed and this one is not (under the track-list lock).
    bool another_track_soloed_() const;
    /// The audition state the toggle shows: off while another track is soloed.
    bool audition_state_() const;
    /// Sets the processor's audition flag unless another track is soloed.
    void set_audition_(bool on);

    std::weak_ptr<kiv::node> ghost_;
};

/// Adds the header's in-place editable name field and sets it up.
kiv::text_node& add_track_name_label(kiv::node& header);

/// The named sprite of the stage's atlas with `tint`; another kind of picture unchanged.
kiv::image tinted_image(kiv::stage& stage, const std::string& name, kiv::color tint);

/// The word of a track type in its icon's name: "audio", "instrument", "midi", "command", "control".
std::string track_type_word(int type);

} // namespace event_surface
