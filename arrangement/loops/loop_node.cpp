#include "arrangement/loops/loop_node.h"

#include "application/document.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/loops/loop_notes.h"
#include "arrangement/loops/take_playback.h"
#include "arrangement/surface/surface_node.h"
#include "audio/transport.h"
#include "model/audio_clip.h"
#include "model/clip.h"
#include "model/loop.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

/// A looped play loop far longer than its take draws at most this many passes of it.
constexpr int max_repeats = 4096;
constexpr std::size_t max_note_rects = 65536;

/// Where a loop draws its content: inside its border, over the part of it on screen.
struct content_area
{
    /// The window x of the loop's first beat, and window points per beat.
    double x0 = 0.0;
    double points_per_beat = 0.0;
    kiv::trect<double> inner;
    /// Beats from the loop's start that lie on screen.
    double from = 0.0, to = 0.0;
};

std::optional<content_area> content_frame(const RegionNode& node)
{
    const double beats = node.stored_bounds.w;
    const auto r = node.local_to_global(node.stored_bounds);
    const double inset = node.border_width;
    // Far enough from the top and bottom that the rounded corners hold what is drawn at the sides.
    const double rim = std::max(inset, 0.6 * node.corner_radius);
    if (!(beats > 0.0) || !(r.w > 2 * inset) || !(r.h > 2 * rim))
        return std::nullopt;
    content_area a;
    a.x0 = r.x;
    a.points_per_beat = r.w / beats;
    a.inner = { r.x + inset, r.y + rim, r.w - 2 * inset, r.h - 2 * rim };
    const double window = node.stage_ptr->window_content_size().w;
    const double left = std::max(a.inner.x, 0.0);
    const double right = window > 0.0 ? std::min(a.inner.x + a.inner.w, window) : a.inner.x + a.inner.w;
    if (!(right > left))
        return std::nullopt;
    a.from = (left - r.x) / a.points_per_beat;
    a.to = (right - r.x) / a.points_per_beat;
    return a;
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
    // A label with nothing to offer leaves the click to the loop, which
    // selects itself: a short loop is mostly label.
    record_loop_label->kiv::node::mouse_click = [this](const kiv::event& e) { e.handled = on_label_click(); };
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

bool LoopNode::on_label_click()
{
    if (region_->regionType() != Score::Region::PlayLoop)
        return false;
    std::vector<std::string> names;
    for (const auto& node : lane->region_nodes())
        if (node->region()->regionType() == Score::Region::RecordLoop)
        {
            std::string name(node->region()->name());
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    if (names.empty())
        return false;
    const details::RegionLocator here { &surface(), lane->track.id(), region_->time().begin };
    const std::string& current = loop().recordLoopName;
    std::vector<kiv::menu_item_t> items;
    for (const auto& name : names)
        items.emplace_back(name, "", std::monostate {}, kiv::plain_action([here, name] {
                               if (auto node = std::dynamic_pointer_cast<LoopNode>(resolve(here)))
                                   node->choose_record_loop(name);
                           }),
                           true, name == current);
    stage_ptr->popup_menu(local_to_global(kiv::tpoint<double> { stored_bounds.x, 0.5 }), items);
    return true;
}

void LoopNode::choose_record_loop(const std::string& name)
{
    // The undo step outlives this node (every edit rebuilds the lane's nodes):
    // it finds the loop again by its lane's track and its begin.
    const details::RegionLocator here { &surface(), lane->track.id(), region_->time().begin };
    const auto apply = [here](const std::string& value) {
        if (auto node = std::dynamic_pointer_cast<LoopNode>(resolve(here)))
            node->rec_loop(value);
    };
    const std::string before = loop().recordLoopName;
    rec_loop(name);
    stage_ptr->perform_undo_action(
        "Set Record Loop", [apply, name] { apply(name); }, [apply, before] { apply(before); }, false);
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
    auto passes = RegionNode::render_passes(arena);
    const auto source = rec_loop();
    drawn_clip = source ? source->loop().current_take() : nullptr;
    if (visible && source)
        append_waveform_(*source, passes, arena);
    return passes;
}

void AudioLoopNode::append_waveform_(const LoopNode& source, kiv::render::pass_list& passes, kiv::dyn_arena& arena) const
{
    const auto* take = dynamic_cast<const Audio::Clip*>(drawn_clip.get());
    if (take == nullptr || take->minMaxThumbnail.levels.empty())
        return;
    const auto frame = content_frame(*this);
    if (!frame)
        return;
    const Score::Loop& played = loop();
    waveform::playback_inputs in;
    in.song_tempo = surface().document().transport->bpm.load();
    in.device_rate = Audio::Transport::defSampleRate.load();
    in.take_tempo = take->tempo;
    in.take_rate = take->sample_rate;
    in.pad = take->padSamples;
    in.frames = take->frames();
    in.follow = source.loop().tempoAdjust.load();
    in.adjusted = played.tempoAdjust.load();
    in.play_loop = played.regionType() == Score::Region::PlayLoop;
    in.imported = played.imported();
    in.looped = played.playLooped.load();
    in.offset = played.play_offset();
    in.record_length = std::abs(source.loop().time().length());
    const auto playback = waveform::playback_of(in);

    const double scale = stage_ptr->backing_scale_factor();
    const double frames_per_pixel = playback.frames_per_beat / (frame->points_per_beat * (scale > 0.0 ? scale : 1.0));
    const auto& thumbnail = take->minMaxThumbnail;
    const double frames = std::max(static_cast<double>(take->frames()),
                                   static_cast<double>(thumbnail.levels[0].size()) * waveform_rows::frames_per_entry(0));
    const int level = waveform_rows::level_for(frames_per_pixel, frames);
    const auto rows = surface().waveforms().rows_for(drawn_clip, thumbnail, level, passes, arena);
    if (!rows)
        return;
    const double per_entry = waveform_rows::frames_per_entry(level);
    const double texels = static_cast<double>(waveform_rows::row_width);
    const auto& box = frame->inner;
    const double half = box.h / 2;
    const auto color = region_look::content(kiv::color(lane->track.color.load()));
    auto ops = kiv::render::make_ops<kiv::render::op::wave_texture_rect>(arena);
    waveform::for_each_segment(playback, frame->from, frame->to, static_cast<double>(rows->entries) * per_entry,
                               max_repeats, [&](const waveform::segment& s) {
                                   const auto x = float(frame->x0 + s.beat_begin * frame->points_per_beat);
                                   const auto w = float((s.beat_end - s.beat_begin) * frame->points_per_beat);
                                   const auto start = float(s.frame_begin / per_entry / texels);
                                   const auto span = float((s.frame_end - s.frame_begin) / per_entry / texels);
                                   ops.push_back({ x, float(box.y), w, float(half), start, 1.0f, span, 0.0f, color,
                                                   2 * rows->pair + 1 });
                                   ops.push_back({ x, float(box.y + half), w, float(half), start, -1.0f, span, 0.0f,
                                                   color, 2 * rows->pair });
                               });
    if (ops.empty())
        return;
    passes.emplace_back(kiv::render::pass::clip_rect_begin { float(box.x), float(box.y), float(box.w), float(box.h) });
    passes.emplace_back(std::move(ops));
    passes.emplace_back(kiv::render::pass::clip_rect_end {});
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
    // Every edit counts, the looper's live inserts among them, so a take draws as it records.
    const std::uint64_t changes = midi ? midi->change_count() : 0;
    if (!stale_ && clip == notes_clip_ && changes == notes_changes_)
        return;
    notes_ = midi ? midi->note_sequence() : note_table_t {};
    notes_clip_ = std::move(clip);
    notes_changes_ = changes;
    stale_ = false;
}

kiv::render::pass_list MidiLoopNode::render_passes(kiv::dyn_arena& arena) const
{
    auto passes = RegionNode::render_passes(arena);
    const auto source = rec_loop();
    drawn_clip = source ? source->loop().current_take() : nullptr;
    const auto frame = content_frame(*this);
    // The notes are those of the clip drawn: until the next update rebuilds them, none.
    if (!visible || !source || !frame || drawn_clip == nullptr || drawn_clip != notes_clip_)
        return passes;
    const Score::Loop& played = loop();
    loop_notes::placement where;
    where.area = { frame->x0, frame->inner.y, frame->inner.w, frame->inner.h };
    where.points_per_beat = frame->points_per_beat;
    where.loop_beats = std::abs(played.time().length());
    // As the looper reads the take: a play loop adds its record loop's offset to its own.
    where.offset = played.play_offset()
        + (played.regionType() == Score::Region::PlayLoop ? source->loop().play_offset() : 0.0);
    where.period = std::abs(source->loop().time().length());
    where.from = frame->from;
    where.to = frame->to;
    auto rects = kiv::render::make_ops<kiv::render::op::fill_rect>(arena);
    loop_notes::note_rects(notes_, where, region_look::content(kiv::color(lane->track.color.load())), rects,
                           max_note_rects);
    if (rects.empty())
        return passes;
    const auto& box = frame->inner;
    passes.emplace_back(kiv::render::pass::clip_rect_begin { float(box.x), float(box.y), float(box.w), float(box.h) });
    passes.emplace_back(std::move(rects));
    passes.emplace_back(kiv::render::pass::clip_rect_end {});
    return passes;
}

} // namespace event_surface
