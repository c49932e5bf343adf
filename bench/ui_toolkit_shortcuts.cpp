// The shortcut recogniser's cost per key event with 300 shortcuts on the
// target and its ancestors, beside a plain hash-map lookup of the same key
// measured in the same run. Nothing is cached by the recogniser: every event
// asks the nodes for their items and parses and compiles every gesture.
#include "ui_toolkit/expr_recognizer.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

using kiv::key_code;

constexpr int shortcut_count = 300;

// 300 distinct shortcuts of the kinds the application uses: single keys,
// chords, repeated chords, two-key sequences, alternatives and function keys.
std::vector<std::string> shortcut_texts()
{
    std::vector<std::string> keys;
    for (char c = 'a'; c <= 'z'; ++c)
        keys.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c)
        keys.emplace_back(1, c);
    std::vector<std::string> texts;
    for (const auto& k : keys)
    {
        texts.push_back("<cmd>+" + k);
        texts.push_back("<alt>+" + k);
        texts.push_back("<shift>+" + k + "...");
        texts.push_back("<cmd>+<shift>+" + k);
        texts.push_back("t" + k);
        texts.push_back("s" + k);
        texts.push_back("g+" + k + "...|{g" + k + "}");
        texts.push_back(k);
    }
    for (int f = 1; f <= 12; ++f)
        texts.push_back("<f" + std::to_string(f) + ">");
    texts.resize(shortcut_count);
    return texts;
}

struct shortcut_tree
{
    shortcut_tree()
    {
        kiv::node& root = *stage.root(std::make_shared<kiv::node>(stage, nullptr));
        kiv::node& middle = root.add_child<kiv::node>();
        target = &middle.add_child<kiv::node>();
        kiv::node* owners[] = { target, &middle, &root };
        const auto texts = shortcut_texts();
        for (std::size_t i = 0; i < texts.size(); ++i)
            owners[i * 3 / texts.size()]->menu_items.emplace_back("item " + std::to_string(i), texts[i],
                                                                  kiv::menu_icon_t {},
                                                                  kiv::plain_action([this] { ++fired; }));
    }

    kiv::stage stage;
    kiv::node* target = nullptr;
    kiv::gesture::expr_recognizer_t recogniser;
    long fired = 0;
};

kiv::event key_down(key_code code)
{
    kiv::event e;
    e.type = kiv::event_type::key_down;
    e.key_code = code;
    return e;
}

// F12 is the last shortcut, on the root: the search tries every item first.
void RecogniserKeyMatchedLast(benchmark::State& state)
{
    shortcut_tree tree;
    for (auto _ : state)
    {
        const auto e = key_down(key_code::f12);
        tree.recogniser.handle_event(tree.target, e);
    }
    if (tree.fired != static_cast<long>(state.iterations()))
        state.SkipWithError("the shortcut did not fire on every event");
}
BENCHMARK(RecogniserKeyMatchedLast);

// A key no shortcut wants: every node is searched and the events are dropped.
void RecogniserKeyUnmatched(benchmark::State& state)
{
    shortcut_tree tree;
    for (auto _ : state)
    {
        const auto e = key_down(key_code::f13);
        tree.recogniser.handle_event(tree.target, e);
    }
    if (tree.fired != 0)
        state.SkipWithError("an unmatched key fired a shortcut");
}
BENCHMARK(RecogniserKeyUnmatched);

void HashMapLookupOfTheSameKey(benchmark::State& state)
{
    std::unordered_map<int, int> handlers;
    for (int i = 0; i < shortcut_count; ++i)
        handlers.emplace(i * 7919, i);
    handlers.emplace(static_cast<int>(key_code::f12), shortcut_count);
    long found = 0;
    for (auto _ : state)
    {
        int code = static_cast<int>(key_code::f12);
        benchmark::DoNotOptimize(code);
        found += handlers.find(code) != handlers.end();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(HashMapLookupOfTheSameKey);

} // namespace

BENCHMARK_MAIN();
