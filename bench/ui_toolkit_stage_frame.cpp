// One whole frame of the stage on Mesa's software rasteriser, offscreen: the
// update walk, the collection of passes and their drawing, for a stage showing
// 2,000 rounded rectangles and 200 text labels, beside a frame that only clears.
#include "base/resources.h"
#include "platform/offscreen_gl.h"
#include "ui_toolkit/gl_renderer.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int width = 1280, height = 800;

boost::filesystem::path resource(const char* file)
{
    // The build's resources folder, unless the environment names another.
    ::setenv("VYR_RESOURCES", VYR_TEST_RESOURCE_DIR, 0);
    return qv::resource_folder() / file;
}

struct scene
{
    kiv::stage stage {resource("font_db.dat"), resource("font_atlas.png"), resource("image_atlas.json"),
                      resource("image_atlas.png")};
    platform::offscreen_gl gl {width, height};
    kiv::gpu::opengl::renderer renderer {stage, gl};

    explicit scene(bool populated)
    {
        renderer.resize({width, height}, {width, height});
        kiv::detail::impl_of(stage).content_resized({width, height});
        auto* root = stage.root(std::make_shared<kiv::node>(stage, nullptr));
        root->set_bounds({0, 0, width, height});
        if (!populated)
            return;
        for (int i = 0; i < 2000; ++i)
        {
            auto& box = root->add_child<kiv::node>();
            box.set_bounds({double(i % 50) * 25 + 5, double(i / 50) * 19 + 5, 22, 16});
            box.fill_color = kiv::color(0xff2f8fe8u + std::uint32_t(i % 7) * 0x0a0000u);
            box.border_color = kiv::colors::white;
            box.border_width = 1;
            box.corner_radius = 4;
        }
        for (int i = 0; i < 200; ++i)
        {
            auto& label = root->add_child<kiv::text_node>();
            label.set_bounds({double(i % 10) * 125 + 5, double(i / 10) * 38 + 10, 120, 20});
            label.text("Track " + std::to_string(i + 1));
            label.color = kiv::colors::white;
        }
    }

    void frame()
    {
        gl.bind_framebuffer();
        renderer.render_sync();
        // The rasteriser works on threads of its own: wait for it, so its work counts.
        gl.finish();
    }
};

void frame_of_2000_rounded_rectangles_and_200_labels(benchmark::State& state)
{
    scene s(true);
    const auto before = s.renderer.counters();
    for (auto _ : state)
        s.frame();
    const auto after = s.renderer.counters();
    state.counters["draws"] = benchmark::Counter(double(after.draws - before.draws), benchmark::Counter::kAvgIterations);
    state.counters["programs"] =
        benchmark::Counter(double(after.program_binds - before.program_binds), benchmark::Counter::kAvgIterations);
}
BENCHMARK(frame_of_2000_rounded_rectangles_and_200_labels)->Unit(benchmark::kMillisecond);

void frame_that_only_clears(benchmark::State& state)
{
    scene s(false);
    for (auto _ : state)
        s.frame();
}
BENCHMARK(frame_that_only_clears)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
