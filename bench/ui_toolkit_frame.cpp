// Per-frame costs of the toolkit on a tree of 500 nodes: the render walk and
// the layout, each beside a bare traversal of the same tree, and one
// re-solve of a 40-variable column layout.
#include "ui_toolkit/flow_layout.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int rows = 25;
constexpr int per_row = 19; // with the row itself, 20 nodes a row: 500 in all

struct tree
{
    kiv::stage stage;
    kiv::node* root;
    std::vector<kiv::flow_layout*> row_layouts;

    tree()
    {
        kiv::detail::impl_of(stage).content_resized({1280, 800});
        root = stage.root(std::make_shared<kiv::node>(stage, nullptr));
        root->set_bounds({0, 0, 1280, 800});
        for (int r = 0; r < rows; ++r)
        {
            auto& row = root->add_child<kiv::flow_layout>();
            row.deferred = true;
            row.fill_color = kiv::colors::dark_grey;
            row.corner_radius = 4;
            row.bounds([r](kiv::node& n) {
                const auto size = n.stage_ptr->window_content_size();
                return kiv::trect<double> {10, 10 + r * 30.0, size.w - 20, 28};
            });
            for (int c = 0; c < per_row; ++c)
            {
                auto& cell = row.add_child<kiv::node>();
                cell.min_size = kiv::tsize<double> {40, 20};
                cell.max_size = kiv::tsize<double> {60 + c, 20};
                cell.fill_color = kiv::colors::vantor_blue;
                cell.border_color = kiv::colors::white;
                cell.border_width = 1;
                cell.corner_radius = 3;
            }
            row_layouts.push_back(&row);
        }
    }
};

int count_nodes(const kiv::node& n)
{
    int total = 1;
    for (const auto& c : n.children)
        total += count_nodes(*c);
    return total;
}

void bare_traversal(benchmark::State& state)
{
    tree t;
    for (auto _ : state)
        benchmark::DoNotOptimize(count_nodes(*t.root));
    state.counters["nodes"] = count_nodes(*t.root);
}
BENCHMARK(bare_traversal);

void render_walk(benchmark::State& state)
{
    tree t;
    settings::glow_enabled = false;
    for (auto _ : state)
    {
        auto passes = kiv::detail::impl_of(t.stage).render_passes();
        benchmark::DoNotOptimize(passes.size());
    }
}
BENCHMARK(render_walk);

void layout_per_frame(benchmark::State& state)
{
    tree t;
    double width = 1280;
    for (auto _ : state)
    {
        // A resize runs every layout function; the deferred rows lay out in the update walk.
        width = width == 1280 ? 1200 : 1280;
        kiv::detail::impl_of(t.stage).content_resized({width, 800});
        kiv::detail::impl_of(t.stage).update();
    }
}
BENCHMARK(layout_per_frame);

void column_resolve_40_variables(benchmark::State& state)
{
    kiv::stage stage;
    auto* root = stage.root(std::make_shared<kiv::node>(stage, nullptr));
    auto& column = root->add_child<kiv::flow_layout>();
    column.orientation = kiv::flow_layout::direction::vertical;
    column.deferred = true;
    for (int i = 0; i < 20; ++i)
    {
        auto& c = column.add_child<kiv::node>();
        c.min_size = kiv::tsize<double> {20, 10};
        c.max_size = kiv::tsize<double> {40, 30};
    }
    column.set_bounds({0, 0, 50, 800});
    column.do_update(); // builds the 40-variable system once
    double height = 800;
    for (auto _ : state)
    {
        height = height == 800 ? 300 : 800;
        column.set_bounds({0, 0, 50, height});
        column.do_update();
    }
    state.counters["variables"] = double(column.widths.size() + column.heights.size());
}
BENCHMARK(column_resolve_40_variables);

void column_steady_frame_40_variables(benchmark::State& state)
{
    // A deferred column whose height does not change lays out every frame for nothing.
    kiv::stage stage;
    auto* root = stage.root(std::make_shared<kiv::node>(stage, nullptr));
    auto& column = root->add_child<kiv::flow_layout>();
    column.orientation = kiv::flow_layout::direction::vertical;
    for (int i = 0; i < 20; ++i)
    {
        auto& c = column.add_child<kiv::node>();
        c.min_size = kiv::tsize<double> {20, 10};
        c.max_size = kiv::tsize<double> {40, 30};
    }
    column.set_bounds({0, 0, 50, 300});
    for (auto _ : state)
        column.do_update();
}
BENCHMARK(column_steady_frame_40_variables);

} // namespace

BENCHMARK_MAIN();
