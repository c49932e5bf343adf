#pragma once
// The inspector panel of one lane: a thin shell in the arrangement view's
// panel column around a body that is built from the model in one pass and
// never patched. Every change of inserts, cables, names, colours, lane order
// or devices ends with refresh(), which throws the body away and builds it
// again for the same lane, keeping whether it is open and where it is
// scrolled. The panel slides in from the left and out again, and slides
// vertically when going from one lane's panel to another's. Main thread only.
#include "ui_toolkit/fluent_node_base.h"

namespace Audio { class Track; }
namespace kiv { class text_node; }

namespace event_surface {

class track_node;

class track_panel final : public kiv::fluent_node_base<track_panel>
{
public:
    class impl_t;

    static constexpr double width = 245;
    static constexpr double border = 2;
    /// The bottom bar: close, previous, next.
    static constexpr double bottom_bar_height = 30;

    /// The frames a slide takes after its first: 5 while the frame rate is
    /// limited, else 10, so that it lasts as long either way.
    static double n_frames;

    /// The shell of the lane's panel with its first body, closed: invisible and
    /// not interactive until a slide opens it.
    track_panel(kiv::stage& stage, kiv::node* parent, track_node& lane);
    ~track_panel() override;

    /// Builds the body again from the model. An open panel stays open at the
    /// same scroll position, a closed one closed; a running slide ends.
    void refresh();

    /// (x, y) of `r`, always 245 wide and as tall as the window's content; the
    /// body gets the same size at the shell's origin.
    void set_bounds(const kiv::trect<double>& r) noexcept override;

    /// Starts opening (`shown`) or closing the panel; a `switching` slide is
    /// vertical, from below when `forward`. Nothing when the panel already is
    /// (or becomes) what `shown` asks.
    void start_slide(bool shown, bool switching, bool forward);

    impl_t& body() const;
    /// The name label of the header, which "Rename..." edits.
    kiv::text_node& name_field() const;

    track_node& lane;
    Audio::Track* const track;
};

} // namespace event_surface
