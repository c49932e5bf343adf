#include "views/loop_node.h"

#include "arrangement/surface_node.h"
#include "arrangement/track_node.h"
#include "model/clip.h"
#include "model/loop.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>

namespace event_surface {
namespace {

constexpr double label_inset = 6;
constexpr double name_top = 3;
constexpr double record_loop_top = 20;
constexpr double label_height = 16;

kiv::text_node& make_label(LoopNode& owner, double size)
{
    auto& label = owner.add_child<kiv::text_node>();
    label.transform_mode = kiv::transform_mode::absolute;
    label.size(size);
    label.color = kiv::colors::white;
    label.interactive_flag = false;
    return label;
}

} // namespace

LoopNode::LoopNode(kiv::stage& stage, kiv::node* parent, std::shared_ptr<Score::Loop> loop)
    : RegionNode(stage, parent, std::move(loop))
{
    name_label = &make_label(*this, 14);
    record_loop_label = &make_label(*this, 11);
    name_label->text(std::string(region_->name()), false);
    name_label->keep_start_visible = record_loop_label->keep_start_visible = true;
    name_label->on_text_changed = [this] { rename(name_label->text_value); };
    record_loop_label->kiv::node::mouse_click = [this](const kiv::event& e) {
        e.handled = true;
        on_label_click();
    };
}

LoopNode::~LoopNode() = default;

Score::Loop& LoopNode::loop() const
{
    return static_cast<Score::Loop&>(*region_);
}

void LoopNode::init()
{
    RegionNode::init();
    const bool play = region_->regionType() == Score::Region::PlayLoop;
    record_loop_label->visible = play;
    record_loop_label->interactive_flag = play;
    if (play)
        record_loop_label->text(loop().recordLoopName.empty() ? not_assigned : loop().recordLoopName, false);
    layout_labels();
}

void LoopNode::time(const qv::interval<double>& span)
{
    RegionNode::time(span);
    layout_labels();
}

void LoopNode::on_track_color_changed()
{
    RegionNode::on_track_color_changed();
}

void LoopNode::edit_name()
{
    name_label->editable = true;
    name_label->interactive_flag = true;
    name_label->edit();
}

void LoopNode::on_update()
{
    RegionNode::on_update();
    // The labels keep their size in window points, so they are placed in
    // window coordinates: every frame, as the camera moves the loop, and
    // once the node's own transform exists (a song opened with its loops).
    layout_labels();
    // Once the edit ends, clicks on the name select the region again.
    if (name_label->interactive_flag && !name_label->editing)
    {
        name_label->interactive_flag = false;
        name_label->editable = false;
    }
}

void LoopNode::layout_labels()
{
    if (!name_label)
        return;
    const auto r = local_to_global(kiv::trect<double> { stored_bounds.x, 0, stored_bounds.w, 1 });
    const double width = std::max(0.0, r.w - 2 * label_inset);
    name_label->set_bounds({ r.x + label_inset, r.y + name_top, width, label_height });
    record_loop_label->set_bounds({ r.x + label_inset, r.y + record_loop_top, width, label_height });
}

std::shared_ptr<LoopNode> LoopNode::rec_loop()
{
    if (region_->regionType() == Score::Region::RecordLoop || loop().imported())
        return std::static_pointer_cast<LoopNode>(shared_from_this());
    return lane->rec_loop(*this);
}

std::shared_ptr<const LoopNode> LoopNode::rec_loop() const
{
    return const_cast<LoopNode*>(this)->rec_loop();
}

void LoopNode::rec_loop(const std::string& name)
{
    loop().recordLoopName = name;
    record_loop_label->text(name.empty() ? not_assigned : name, false);
}

void LoopNode::on_label_click()
{
    if (region_->regionType() != Score::Region::PlayLoop)
        return;
    std::vector<std::string> names;
    for (const auto& node : lane->region_nodes())
        if (node->region()->regionType() == Score::Region::RecordLoop)
        {
            std::string name(node->region()->name());
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    if (names.empty())
        return;
    const details::RegionLocator here { &surface(), lane, region_->time().begin };
    const std::string before = loop().recordLoopName;
    std::vector<kiv::menu_item_t> items;
    for (const auto& name : names)
        items.emplace_back(name, "", std::monostate {},
                           kiv::plain_action([here, name, before, stage = stage_ptr] {
                               const auto apply = [here](const std::string& value) {
                                   if (auto node = std::dynamic_pointer_cast<LoopNode>(resolve(here)))
                                       node->rec_loop(value);
                               };
                               apply(name);
                               stage->perform_undo_action(
                                   "Set Record Loop", [apply, name] { apply(name); },
                                   [apply, before] { apply(before); }, false);
                           }),
                           true, name == before);
    stage_ptr->popup_menu(local_to_global(kiv::tpoint<double> { stored_bounds.x, 0.5 }), items);
}

void LoopNode::rename(const std::string& name)
{
    if (name.empty() || name == region_->name())
    {
        name_label->text(std::string(region_->name()), false);
        return;
    }
    auto& lane_ref = *lane;
    const auto before = lane_ref.snap_regions();
    region_->setName(name);
    const auto after = lane_ref.snap_regions();
    surface().undoable_action("Rename Loop", sequence_snapshot_t { { lane_ref.track.id() }, { before } },
                              sequence_snapshot_t { { lane_ref.track.id() }, { after } });
    name_label->text(std::string(region_->name()), false);
}

kiv::render::pass_list AudioLoopNode::render_passes(kiv::dyn_arena& arena) const
{
    drawn_clip = loop().current_take();
    return RegionNode::render_passes(arena);
}

MidiLoopNode::MidiLoopNode(kiv::stage& stage, kiv::node* parent, std::shared_ptr<Score::Loop> loop)
    : LoopNode(stage, parent, std::move(loop))
{
}

const MidiLoopNode::note_table_t& MidiLoopNode::note_table()
{
    rebuild_notes();
    return notes_;
}

void MidiLoopNode::on_update()
{
    LoopNode::on_update();
    rebuild_notes();
}

void MidiLoopNode::rebuild_notes()
{
    const auto source = rec_loop();
    std::shared_ptr<Score::Clip> clip = source ? source->loop().current_take() : nullptr;
    const auto* midi = dynamic_cast<const Midi::Clip*>(clip.get());
    const std::size_t count = midi ? midi->read_events([](const auto& events) { return events.size(); }) : 0;
    if (!stale_ && clip == notes_clip_ && count == notes_events_)
        return;
    notes_ = midi ? midi->note_sequence() : note_table_t {};
    notes_clip_ = std::move(clip);
    notes_events_ = count;
    stale_ = false;
}

kiv::render::pass_list MidiLoopNode::render_passes(kiv::dyn_arena& arena) const
{
    const auto source = rec_loop();
    drawn_clip = source ? source->loop().current_take() : nullptr;
    return RegionNode::render_passes(arena);
}

} // namespace event_surface
