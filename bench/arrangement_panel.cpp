// The track panel's costs: rebuilding an instrument track's panel with eight
// real LV2 inserts and eight cables, beside building as many plain text nodes,
// and one frame of 64 closed panels, beside 64 empty update hooks.
#include "application/application.h"
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/track_panel.h"
#include "audio/channel.h"
#include "audio/insert.h"
#include "audio/mixer.h"
#include "audio/track.h"
#include "tests/support/bench_main.h"
#include "tests/support/offline_song.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const char* overdrive = "http://drobilla.net/plugins/mda/Overdrive";

/// A new song in the arrangement view on an engine without a device.
struct shown_song
{
    shown_song()
    {
        Application::Application::get().pimpl().initialize();
        stage = Application::Application::get().stage();
        kiv::detail::impl_of(*stage).content_resized({ 1280, 800 });
        root = stage->root(std::make_shared<kiv::node>(*stage, nullptr));
        auto song = std::make_unique<Application::Document>(Application::Object::genRandomId(), "Bench",
                                                            &Application::Application::get(), engine.context,
                                                            engine.patchbay);
        auto made = std::make_shared<event_surface::arrangement_view>(*stage, root, std::move(song));
        view = made.get();
        root->add_child_node(std::move(made));
        view->init_ui();
        view->set_bounds({ 0, 0, 1280, 800 });
    }
    ~shown_song()
    {
        root->remove_child(view);
        Application::Application::destroy();
    }

    vyr::test::offline_engine_root engine;
    kiv::stage* stage = nullptr;
    kiv::node* root = nullptr;
    event_surface::arrangement_view* view = nullptr;
};

void refresh_instrument_panel_with_8_inserts_and_8_cables(benchmark::State& state)
{
    shown_song s;
    auto& lane = s.view->create_track_ui(Audio::Track::instrument);
    auto& channel = *lane.track.channel();
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : s.engine.context.formatManager.getFormats())
        if (format->getName() == "LV2")
            format->findAllTypesForFile(found, overdrive);
    if (found.isEmpty())
    {
        state.SkipWithError("mda-lv2 is not installed");
        return;
    }
    s.engine.context.knownPlugins.addType(*found[0]);
    for (int i = 0; i < 8; ++i)
        channel.emplace_insert(i, std::make_unique<Audio::Insert>(Application::Object::genRandomId(), &channel,
                                                                  *found[0], -1, -1, "", s.engine.context));
    for (int i = 0; i < 8; ++i)
    {
        auto& source = s.view->create_track_ui(Audio::Track::midi);
        s.view->document().mixer->connect(source.track.channel()->midiOutputs.at(0), channel.midiInputs.at(0), {}, {});
    }
    auto* panel = s.view->panel_of(lane.track);
    for (auto _ : state)
        panel->refresh();
}
BENCHMARK(refresh_instrument_panel_with_8_inserts_and_8_cables)->Unit(benchmark::kMicrosecond);

void build_as_many_plain_text_nodes(benchmark::State& state)
{
    // About as many nodes as the panel above holds.
    kiv::stage stage;
    auto* root = stage.root(std::make_shared<kiv::node>(stage, nullptr));
    for (auto _ : state)
    {
        auto& holder = root->add_child<kiv::node>();
        for (int i = 0; i < 200; ++i)
            holder.add_child<kiv::text_node>().text("Overdrive (LV2)", false);
        root->remove_child(&holder);
    }
}
BENCHMARK(build_as_many_plain_text_nodes)->Unit(benchmark::kMicrosecond);

void frame_of_64_closed_panels(benchmark::State& state)
{
    shown_song s;
    while (s.view->panel_column().children.size() < 64)
        s.view->create_track_ui(Audio::Track::audio);
    auto& column = s.view->panel_column();
    for (auto _ : state)
        column.update_deep();
}
BENCHMARK(frame_of_64_closed_panels)->Unit(benchmark::kMicrosecond);

void frame_of_64_empty_update_hooks(benchmark::State& state)
{
    kiv::stage stage;
    auto* root = stage.root(std::make_shared<kiv::node>(stage, nullptr));
    for (int i = 0; i < 64; ++i)
        root->add_child<kiv::node>().update = [](kiv::node&) {};
    for (auto _ : state)
        root->update_deep();
}
BENCHMARK(frame_of_64_empty_update_hooks)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return vyr::test::run_benchmarks(argc, argv);
}
