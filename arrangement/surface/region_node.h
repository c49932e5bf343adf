#pragma once
// The node of one region on a track lane: a rounded rectangle over the
// region's time, tinted after the track and outlined in the colour of the
// region's kind, with hover glow, the resize cursor at its edges and
// selection by click. The base of the loop and automation views; the factory
// picks the view for a lane's track type. Main thread.
#include "arrangement/surface/region_look.h"
#include "audio/track.h"
#include "model/interval.h"
#include "model/region.h"
#include "ui_toolkit/fluent_node_base.h"

#include <memory>

namespace Score { class Clip; }

namespace event_surface {

class surface_node;
class track_node;

class RegionNode : public kiv::fluent_node_base<RegionNode, kiv::node>
{
public:
    /// `parent` is the lane. Lays nothing out: init() does.
    RegionNode(kiv::stage& stage, kiv::node* parent, std::shared_ptr<Score::Region> region);
    ~RegionNode() override;

    static constexpr kiv::color green = region_look::green;
    static constexpr kiv::color red = region_look::red;
    static constexpr kiv::color yellow = region_look::yellow;
    static constexpr kiv::color blue = region_look::blue;
    static const kiv::color dark_green;
    static const kiv::color dark_red;

    /// Shows another region and lays the node out for it.
    virtual void region(std::shared_ptr<Score::Region> replacement);
    /// A plain node on the same lane with a deep copy of the region; not laid out or attached.
    virtual std::shared_ptr<RegionNode> clone() const;
    /// Lays the node out and colours it.
    virtual void init();
    /// Moves the region to `span` and the node with it.
    virtual void time(const qv::interval<double>& span);
    /// Recomputes the fill and outline from the track's colour and the region's kind.
    virtual void on_track_color_changed();
    /// The region's name changed.
    virtual void loopNameChanged() {}

    const std::shared_ptr<Score::Region>& region() const noexcept { return region_; }
    track_node& lane_node() const noexcept { return *lane; }
    surface_node& surface() const;

    /// Lets the song end follow the region's end; never shortens the song.
    void adjustDocumentLength();
    /// The view for a region of a lane of `type`: automation views on command
    /// and control lanes, MIDI loop views on instrument and MIDI lanes,
    /// audio loop views otherwise.
    static std::shared_ptr<RegionNode> make_region_ui(Audio::Track::Type type, kiv::stage& stage, track_node& lane,
                                                      std::shared_ptr<Score::Region> region);

    /// Marks or unmarks the node as part of the selection.
    void mark_selected(bool on);

    void on_update() override;
    void on_mouse_enter(const kiv::event& e) override;
    void on_mouse_exit(const kiv::event& e) override;
    void on_mouse_move(const kiv::event& e) override;
    void on_mouse_down(const kiv::event& e) override;
    void on_mouse_click(const kiv::event& e) override;
    void on_hover_enter(const kiv::event& e) override;
    void on_hover_exit(const kiv::event& e) override;

    track_node* lane;
    /// The clip a loop view last drew; the base never reads it.
    mutable std::shared_ptr<Score::Clip> drawn_clip;
    bool transform_ready = false;
    /// The border is drawn wider while selected and the glow is off.
    bool highlight = false;

protected:
    /// The resize cursor at the edges in select mode.
    void handleMouseEvent(const kiv::event& e);

    std::shared_ptr<Score::Region> region_;
};

} // namespace event_surface
