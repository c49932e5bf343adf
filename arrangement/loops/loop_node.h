#pragma once
// The views of loops on a lane: a loop node shows the loop's name and, for a
// play loop, the record loop it plays; the audio kind draws the waveform of
// the take it plays and the MIDI kind its notes, each where the engine plays
// them, and both remember the clip they draw. The MIDI kind keeps the notes
// of that clip by pitch, from which the lane also takes its note range. Main thread.
#include "arrangement/surface/region_node.h"
#include "model/midi_clip.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Score { class Loop; }
namespace kiv { class text_node; }

namespace event_surface {

class LoopNode : public RegionNode
{
public:
    LoopNode(kiv::stage& stage, kiv::node* parent, std::shared_ptr<Score::Loop> loop);
    ~LoopNode() override;

    /// The text a play loop shows when it plays no record loop.
    static constexpr const char* not_assigned = "Not assigned";

    Score::Loop& loop() const;

    /// The record-loop node whose takes this node plays: itself for a record
    /// loop or a play loop with a take of its own, else the lane's record loop
    /// of the name it plays; empty when there is none.
    std::shared_ptr<LoopNode> rec_loop();
    std::shared_ptr<const LoopNode> rec_loop() const;
    /// Makes the loop play the record loop `name` and shows it; "Not assigned" when empty.
    void rec_loop(const std::string& name);

    /// Offers the lane's record loops to play; the choice is one undo step.
    /// False when the lane has none to offer and nothing was shown.
    bool on_label_click();
    /// Makes the loop play the record loop `name` as one undo step "Set Record Loop".
    void choose_record_loop(const std::string& name);
    /// Starts the in-place edit of the name label; what is typed renames the
    /// loop. The label takes clicks only while it is edited. Main thread.
    void edit_name();

    void init() override;
    void time(const qv::interval<double>& span) override;
    void on_track_color_changed() override;
    void on_update() override;

    kiv::text_node* name_label = nullptr;
    kiv::text_node* record_loop_label = nullptr;

private:
    void layout_labels();
    void rename(const std::string& name);
};

class AudioLoopNode final : public LoopNode
{
public:
    using LoopNode::LoopNode;
    using kiv::node::render_passes;
    /// The region, then the waveform of the take it plays, where and as the engine plays it.
    kiv::render::pass_list render_passes(kiv::dyn_arena& arena) const override;

private:
    void append_waveform_(const LoopNode& source, kiv::render::pass_list& passes, kiv::dyn_arena& arena) const;
};

class MidiLoopNode final : public LoopNode
{
public:
    using note_table_t = Midi::Clip::NotesByPitch;

    MidiLoopNode(kiv::stage& stage, kiv::node* parent, std::shared_ptr<Score::Loop> loop);

    /// The notes are rebuilt from the current clip at the next update.
    void sequenceChanged() noexcept { stale_ = true; }
    /// The notes of the record loop's current clip by pitch, rebuilt when stale.
    const note_table_t& note_table();

    void on_update() override;
    using kiv::node::render_passes;
    /// The region, then its notes as the looper plays them, repeating every record-loop length.
    kiv::render::pass_list render_passes(kiv::dyn_arena& arena) const override;

private:
    void rebuild_notes();

    note_table_t notes_;
    std::shared_ptr<Score::Clip> notes_clip_;
    std::uint64_t notes_changes_ = 0;
    bool stale_ = true;
};

} // namespace event_surface
