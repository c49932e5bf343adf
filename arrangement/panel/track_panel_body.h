#pragma once
// The body of a track panel: the name header, the scroll area with the
// sections of the track's type, the channel strip and the bottom bar, and the
// slide state. The sections are built by member operations that live in
// their own files (panel_*.cpp); each stores its section in its slot, and the
// layout stacks the slots that are set. Main thread only.
#include "arrangement/panel/name_band.h"
#include "arrangement/panel/track_panel.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Audio {
class Cable;
class Track;
} // namespace Audio
namespace kiv {
class scroll_area;
class text_button;
class text_node;
} // namespace kiv

namespace event_surface {

class arrangement_view;
class labeled_section;
class list_box;

class track_panel::impl_t final : public kiv::node
{
public:
    /// Builds the whole body for the lane; `parent` is the shell.
    impl_t(kiv::stage& stage, kiv::node* parent, track_node& lane);
    ~impl_t() override;

    void set_bounds(const kiv::trect<double>& r) noexcept override;
    /// One frame of a running slide; an idle panel only re-reads the frame-rate limit.
    void on_update() override;
    /// A click no child took: one in the bottom 30 points of the window closes the panel.
    void on_mouse_click(const kiv::event& e) override;

    // -- the bottom bar and the overscroll ----------------------------------
    void close_action();
    void previous_action();
    void next_action();

    // -- section builders (each in the file of its section) -------------------
    void make_label_section();
    void make_io_section(bool input);
    void add_cable(Audio::Cable& cable, bool input);
    void make_fx_section();
    void make_instrument_section();
    void sync_inserts();
    void make_midi_fx_section();
    void make_learn_button();
    void make_auto_source_section();

    /// Pastes the clipboard's plug-in at `slot` of the track's chain; see insert_clipboard.h.
    void paste_insert(Audio::Track& target, int slot, const std::string& type, const nlohmann::json& data);
    /// The first slot the effects list shows: 1 on an instrument track with its Instrument section, else 0.
    int fx_offset() const;
    /// The effects section's list of rows, or null.
    list_box* fx_list() const;

    /// The scroll area's content node, where the sections go.
    kiv::node& content() const;

    arrangement_view* view = nullptr;
    track_node* lane = nullptr;
    Audio::Track* track = nullptr;
    kiv::text_node* name_text = nullptr;
    kiv::scroll_area* scroll = nullptr;
    kiv::node* strip = nullptr;
    kiv::text_button* previous_button = nullptr;
    kiv::text_button* close_button = nullptr;
    kiv::text_button* next_button = nullptr;
    kiv::node* input_section = nullptr;
    kiv::node* output_section = nullptr;
    kiv::node* effects_section = nullptr;
    kiv::node* instrument_section = nullptr;
    kiv::node* midi_fx_section = nullptr;
    kiv::node* learn_button = nullptr;
    kiv::node* sources_section = nullptr;
    /// Frames left of the running slide; below 0 when none runs.
    int frames_left = 0;
    bool shown = false;
    bool switching = false;
    bool forward = false;
    /// Set once the first layout pass has run.
    bool laid_out = false;

private:
    kiv::text_button& add_bar_button_(std::uint32_t glyph);
    /// This frame's colours and place of the header and footer bands.
    name_band_look frame_look_();
    /// The effects list's Cut and Paste, for the row under the pointer.
    void cut_at_pointer_();
    void paste_at_pointer_();
    /// Opens the full-window learn prompt of a command or control track.
    void open_learn_prompt_();
    void lay_out_sections_(double width);
    /// The position of this body's panel in the view's panel column.
    int panel_index_() const;
};

} // namespace event_surface
