#pragma once
// The list of one kind and direction of hardware terminals (audio inputs,
// audio outputs, MIDI inputs or MIDI outputs) in the Audio and MIDI tabs:
// one row per terminal with its enable switch and its display name, edited
// in place. Edits wait in the list until its "Apply"; "Restore" forgets the
// stored names and switches of its kind at once. Main thread only.
#include "audio/cable_type.h"
#include "ui_toolkit/list_box.h"
#include "ui_toolkit/name_value_field.h"

#include <string>
#include <vector>

namespace kiv { class text_button; class text_toggle_button; }

namespace views {

/// One pending edit of a terminal: a new display name or a new enabled state.
struct audio_change
{
    /// The terminal's hardware name, the key of the user's names.
    std::string terminal_name;
    bool is_rename = false;
    std::string new_name;
    bool enabled = false;
    /// The row's first channel (MIDI: the port's position).
    int channel = 0;
    Audio::CableType type = Audio::CableType::mono;
    friend bool operator==(const audio_change&, const audio_change&) = default;
};

class terminals_t;

/// A terminal's row: its enable switch and its name, edited in place.
class hw_terminal_row : public kiv::node
{
public:
    hw_terminal_row(kiv::stage& stage, kiv::node* parent, terminals_t& terminals, int index, int channel,
                    const std::string& name, bool enabled, Audio::CableType type);
    ~hw_terminal_row() override;

    void set_bounds(const kiv::trect<double>& r) noexcept override;
    using kiv::node::bounds;
    void on_mouse_enter(const kiv::event& e) override;
    void on_mouse_exit(const kiv::event& e) override;

    kiv::text_toggle_button& enabled_switch() const noexcept { return *switch_; }
    kiv::text_node& name_label() const noexcept { return *name_; }

    terminals_t& terminals;
    /// The row's position in its list; odd rows are tinted.
    int index;
    int channel;
    Audio::CableType type;

private:
    kiv::color stripe_() const noexcept;
    kiv::text_toggle_button* switch_;
    kiv::text_node* name_;
};

class terminals_t : public kiv::name_value_field<kiv::node>
{
public:
    /// Audio channels or MIDI ports; inputs or outputs.
    terminals_t(kiv::stage& stage, kiv::node* parent, bool audio, bool input);
    ~terminals_t() override;

    /// Rows again from the current device or ports and the stored choices.
    void refresh();
    /// Places the list at the top of the value column and the buttons under it.
    void set_bounds(const kiv::trect<double>& r) noexcept override;
    /// The rectangle it was given: a column that stacks it and sets it again
    /// keeps its size (its children's extent lies past it, by the name column).
    kiv::trect<double> bounds() const override { return stored_bounds; }
    using kiv::node::bounds;

    /// The hardware name of a row: the patch bay's name of that terminal,
    /// under which the user's choices are stored.
    std::string hardware_name(const hw_terminal_row& row) const;
    std::string hardware_name(int channel, Audio::CableType type) const;
    /// A row's switch or name changed: merged into the pending edits.
    void toggled(const hw_terminal_row& row, bool on);
    void renamed(const hw_terminal_row& row, const std::string& name);
    /// Stores the pending edits, rebuilds the patch bay's terminals, clears them.
    void apply();
    /// Forgets the stored choices of this kind, rebuilds the terminals and the rows.
    void restore();

    /// The pending edits of this list's kind.
    std::vector<audio_change>& pending() noexcept { return audio ? audio_changes : midi_changes; }

    std::vector<audio_change> audio_changes;
    std::vector<audio_change> midi_changes;
    const bool audio;
    const bool input;
    kiv::list_box<hw_terminal_row>* list;
    kiv::node* buttons;
    kiv::text_button* restore_button;
    kiv::text_button* apply_button;

private:
    bool building_ = false;
};

/// Forgets the user's names and switches of these hardware names.
void forget_hardware_choices(const std::vector<std::string>& names);

} // namespace views
