#pragma once
// The arrangement surface without a window: the application's stage at a
// fixed size with its real undo stacks, an engine without a device, and a
// song shown in its arrangement view with the tracks a test asks for. The
// test pumps the main queue and runs frames itself.
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/surface_node.h"
#include "audio/track.h"
#include "tests/support/offline_song.h"
#include "ui_toolkit/event.h"

#include <memory>
#include <string>
#include <vector>

namespace kiv { class stage; }

namespace vyr::test {

class surface_harness
{
public:
    /// A song with one track of each given type (in order) on a stage whose
    /// content view is `width` × `height` points, laid out and one frame run.
    explicit surface_harness(const std::vector<Audio::Track::Type>& tracks, double width = 1280, double height = 800);
    ~surface_harness();

    kiv::stage& stage() const;
    event_surface::surface_node& surface() const;
    event_surface::track_node& lane(int index) const;
    Application::Document& song() const;

    /// Runs what the main queue holds.
    void pump();
    /// One frame: the stage's update of every node.
    void frame(int count = 1);
    /// Undo or redo one step on the stage's stacks.
    void undo();
    void redo();
    /// The name of the newest undo step, empty without one.
    std::string newest_undo() const;

    /// A region put on a lane as drawing does (through the lane's insert).
    std::shared_ptr<Score::Region> place(int lane, double begin, double end,
                                         Score::Region::Type type = Score::Region::RecordLoop,
                                         const std::string& name = {});
    /// Name, begin and end of every region shown on the lane.
    std::vector<std::tuple<std::string, double, double>> shown(int lane) const;

    /// Events at window points, as the translation layer fills them.
    static kiv::event pointer(kiv::event_type type, kiv::tpoint<double> at, std::uint32_t modifiers = 0, int button = 0);
    static kiv::event drag(kiv::event_phase phase, kiv::tpoint<double> at, std::uint32_t modifiers = 0);
    /// The window point of (beat, lane position) under the current transform.
    kiv::tpoint<double> at(double beat, double lane) const;

private:
    offline_engine_root engine_;
    kiv::node* root_ = nullptr;
    event_surface::arrangement_view* view_ = nullptr;
};

} // namespace vyr::test
