#include "tests/support/surface_harness.h"

#include "application/application.h"
#include "arrangement/surface/region_node.h"
#include "base/main_loop.h"
#include "tests/support/environment.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/undo_history.h"

namespace vyr::test {

surface_harness::surface_harness(const std::vector<Audio::Track::Type>& tracks, double width, double height)
{
    auto& app = Application::Application::get();
    app.pimpl().initialize();
    auto& s = stage();
    root_ = s.root(std::make_shared<kiv::node>(s, nullptr));
    // A saved song opened again is shown as it is, without the tracks a new song starts with.
    auto made_song = std::make_unique<Application::Document>(Application::Object::genRandomId(), "Surface Song", &app,
                                                             engine_.context, engine_.patchbay);
    for (const auto type : tracks)
        made_song->create_track(type);
    const auto folder = fresh_folder("surface");
    made_song->saveAs("Surface", folder / "Surface.vyr");
    made_song.reset();
    auto song = std::make_unique<Application::Document>(app, engine_.context, engine_.patchbay, folder / "Surface.vyr");
    auto made = std::make_shared<event_surface::arrangement_view>(s, root_, std::move(song));
    view_ = made.get();
    root_->add_child_node(std::move(made));
    view_->init_ui();
    kiv::detail::impl_of(s).content_resized({ width, height });
    frame();
}

surface_harness::~surface_harness()
{
    if (view_ != nullptr)
        root_->remove_child(view_);
    Application::Application::destroy();
}

kiv::stage& surface_harness::stage() const
{
    return *Application::Application::get().stage();
}

event_surface::surface_node& surface_harness::surface() const
{
    return view_->surface();
}

event_surface::track_node& surface_harness::lane(int index) const
{
    return *surface().lanes().at(static_cast<std::size_t>(index));
}

Application::Document& surface_harness::song() const
{
    return view_->document();
}

void surface_harness::pump()
{
    platform::main_loop::instance()->run_pending();
}

void surface_harness::frame(int count)
{
    for (int i = 0; i < count; ++i)
        kiv::detail::impl_of(stage()).update();
}

void surface_harness::undo()
{
    kiv::detail::impl_of(stage()).undo_command();
}

void surface_harness::redo()
{
    kiv::detail::impl_of(stage()).redo_command();
}

std::string surface_harness::newest_undo() const
{
    const auto& stack = kiv::detail::impl_of(stage()).undo.undo_stack;
    return stack.empty() ? std::string() : stack.back().name;
}

std::shared_ptr<Score::Region> surface_harness::place(int index, double begin, double end, Score::Region::Type type,
                                                      const std::string& name)
{
    auto& l = lane(index);
    auto region = Score::Region::make_region(&l.track.regions, { begin, end }, type, {}, 0.0, true, false, true, 0);
    if (!name.empty())
        region->setName(name);
    l.insert(region);
    return region;
}

std::vector<std::tuple<std::string, double, double>> surface_harness::shown(int index) const
{
    std::vector<std::tuple<std::string, double, double>> result;
    for (const auto& node : lane(index).region_nodes())
        result.emplace_back(std::string(node->region()->name()), node->region()->time().begin,
                            node->region()->time().end);
    return result;
}

kiv::event surface_harness::pointer(kiv::event_type type, kiv::tpoint<double> at, std::uint32_t modifiers, int button)
{
    kiv::event e;
    e.type = type;
    e.position = at;
    e.modifiers = modifiers;
    e.button = button;
    e.click_count = 1;
    return e;
}

kiv::event surface_harness::drag(kiv::event_phase phase, kiv::tpoint<double> at, std::uint32_t modifiers)
{
    auto e = pointer(kiv::event_type::mouse_drag, at, modifiers);
    e.phase = phase;
    return e;
}

kiv::tpoint<double> surface_harness::at(double beat, double lane_position) const
{
    return surface().local_to_global(kiv::tpoint<double> { beat, lane_position });
}

} // namespace vyr::test
