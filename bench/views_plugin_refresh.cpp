// The Plugins tab's refresh, which its 4 s timer runs while a scan goes on,
// with 1,000 known plug-ins: the whole refresh (rows thrown away and built
// again) beside reading the same descriptions from the known list alone;
// and frames of the preferences screen drawn offscreen with the refresh
// landing on one frame in thirty, the longest frame against the median.
#include "application/application.h"
#include "audio/context.h"
#include "platform/offscreen_gl.h"
#include "tests/support/bench_main.h"
#include "tests/support/device_doubles.h"
#include "ui_toolkit/gl_renderer.h"
#include "ui_toolkit/left_tabs_view.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "views/plugin_preferences.h"
#include "views/preferences_view.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int known_plugins = 1000;
constexpr int width = 1280, height = 800;

/// The application with an engine over a test device and 1,000 known plug-ins.
struct application_with_plugins
{
    application_with_plugins()
    {
        auto& app = Application::Application::get().pimpl();
        app.initialize();
        auto engine = std::make_unique<Audio::Context>(Audio::Context::NoDevice {});
        engine->deviceManager.addAudioDeviceType(std::make_unique<vyr::test::fake_audio_device_type>(
            std::vector<vyr::test::fake_device_spec> { { "Desk", 2, 2 } }));
        engine->deviceManager.setCurrentAudioDeviceType(vyr::test::fake_audio_device_type::typeName, true);
        vyr::test::open_fake_device(engine->deviceManager, "Desk");
        for (int i = 0; i < known_plugins; ++i)
        {
            juce::PluginDescription d;
            d.manufacturerName = "Maker " + juce::String(i % 37);
            d.name = "Plug-in " + juce::String(i);
            d.pluginFormatName = i % 3 == 0 ? "LV2" : (i % 3 == 1 ? "VST" : "VST3");
            d.fileOrIdentifier = "/usr/lib/plugins/plugin-" + juce::String(i) + ".so";
            d.uniqueId = i;
            d.numInputChannels = d.numOutputChannels = 2;
            engine->knownPlugins.addType(d);
        }
        app.use_engine(std::move(engine));
        kiv::detail::impl_of(stage()).content_resized({ width, height });
    }
    ~application_with_plugins()
    {
        Application::Application::get().pimpl().engine()->deviceManager.closeAudioDevice();
        Application::Application::destroy();
    }
    static kiv::stage& stage() { return *Application::Application::get().stage(); }
    vyr::test::fake_midi_ports ports;
};

void refresh_of_the_plugins_tab_with_1000_known(benchmark::State& state)
{
    application_with_plugins app;
    auto& s = app.stage();
    auto* root = s.root(std::make_shared<kiv::node>(s, nullptr));
    auto& page = root->add_child<views::plugin_preferences>();
    for (auto _ : state)
        page.refresh(page.selected_directory);
    state.counters["rows"] = double(page.plugin_list->rows().children.size());
}
BENCHMARK(refresh_of_the_plugins_tab_with_1000_known)->Unit(benchmark::kMillisecond);

void reading_the_1000_descriptions_from_the_known_list(benchmark::State& state)
{
    application_with_plugins app;
    const auto& known = Application::Application::get().pimpl().engine()->knownPlugins;
    for (auto _ : state)
        benchmark::DoNotOptimize(views::listed_plugins(known));
}
BENCHMARK(reading_the_1000_descriptions_from_the_known_list)->Unit(benchmark::kMillisecond);

void frames_of_the_plugins_tab_with_the_refresh_on_one_in_thirty(benchmark::State& state)
{
    application_with_plugins app;
    auto& s = app.stage();
    platform::offscreen_gl gl { width, height };
    kiv::gpu::opengl::renderer renderer { s, gl };
    renderer.resize({ width, height }, { width, height });
    auto* root = s.root(std::make_shared<kiv::node>(s, nullptr));
    auto view = views::make_preferences_view(s, root);
    auto& tabs = dynamic_cast<kiv::left_tabs_view&>(*view->children.at(1));
    root->add_child_node(std::move(view));
    tabs.activate_tab(3);
    auto& page = dynamic_cast<views::plugin_preferences&>(*tabs.page(3).content().children.at(0));

    std::vector<double> frames;
    int frame = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        if (frame++ % 30 == 0)
            page.refresh(page.selected_directory);
        kiv::detail::impl_of(s).update();
        gl.bind_framebuffer();
        renderer.render_sync();
        gl.finish();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_frame_ms"] = frames[frames.size() / 2];
    state.counters["longest_frame_ms"] = frames.back();
}
BENCHMARK(frames_of_the_plugins_tab_with_the_refresh_on_one_in_thirty)->Unit(benchmark::kMillisecond)->Iterations(90);

} // namespace

int main(int argc, char** argv)
{
    return vyr::test::run_benchmarks(argc, argv);
}
