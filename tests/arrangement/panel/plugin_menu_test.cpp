// The plug-in menu over made-up known lists, and which plug-ins each insert
// slot's filter offers.
#include "arrangement/panel/plugin_filters.h"
#include "arrangement/panel/plugin_labels.h"
#include "arrangement/panel/plugin_menu.h"
#include "tests/arrangement/panel_support.h"
#include "ui_toolkit/native_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using event_surface::make_add_fx_menu;
using vyr::test::described;

std::vector<juce::PluginDescription> builtins()
{
    auto metronome = described("Metronome", "Brevant", "QVP", true);
    auto note = described("Test Note", "Brevant", "QVP", true);
    return { metronome, note };
}

bool all(const juce::PluginDescription&) { return true; }
bool effects(const juce::PluginDescription& d) { return !d.isInstrument; }

/// The menu as its rows read: submenus as "title[child,child]", separators "--".
std::string outline(const kiv::stage& s, const std::vector<kiv::menu_item_t>& items)
{
    // Past the check column: two characters for an unchecked row.
    const auto label = [&](const kiv::menu_item_t& item) { return kiv::row_text(s, item).label.substr(2); };
    std::string out;
    for (const auto& item : items)
    {
        if (!out.empty())
            out += " ";
        out += kiv::is_separator(item) ? std::string("--") : label(item);
        if (!item.children.empty())
        {
            out += "[";
            for (std::size_t i = 0; i < item.children.size(); ++i)
                out += (i ? "," : "") + label(item.children[i]);
            out += "]";
        }
    }
    return out;
}

std::string icon_of(const kiv::stage& s, const kiv::menu_item_t& item)
{
    const auto* image = std::get_if<kiv::image>(&item.icon);
    if (image == nullptr)
        return "none";
    const auto& named = std::get<kiv::named_image_t>(*image);
    for (const auto& [name, index] : s.image_library.index_of)
        if (index == named.index)
            return name;
    return "?";
}

TEST(PluginMenu, GroupsSortsAndLabelsAsTheTableSays)
{
    auto s = vyr::test::panel_stage();
    struct Case
    {
        const char* what;
        juce::Array<juce::PluginDescription> known;
        bool (*filter)(const juce::PluginDescription&);
        std::string expected;
    };
    const Case cases[] = {
        { "an empty list: built-ins and the separator", {}, all, "Metronome (QV) Test Note (QV) --" },
        { "a filter rejecting the built-ins starts with the separator", {}, effects, "--" },
        { "makers differing only in case share a submenu titled as the later one writes it",
          { described("Comp", "zam", "LV2"), described("Gate", "ZAM", "LV2") }, effects,
          "-- ZAM[Comp (LV2),Gate (LV2)]" },
        { "an empty maker sorts first",
          { described("B", "acme", "LV2"), described("A", "", "LV2") }, effects, "-- [A (LV2)] acme[B (LV2)]" },
        { "capitals before small letters inside a submenu",
          { described("beta", "m", "VST"), described("Zeta", "m", "VST"), described("alpha", "m", "VST") },
          effects, "-- m[Zeta (VST),alpha (VST),beta (VST)]" },
        { "a maker whose plug-ins are all rejected has no submenu, but still titles from rejected ones",
          { described("Synth", "Keys", "LV2", true), described("Fx", "keys", "LV2"), described("Piano", "Keys", "LV2", true) },
          effects, "-- Keys[Fx (LV2)]" },
        { "a twin in two formats is listed twice, each with its format",
          { described("ZamComp", "Damien", "LV2"), described("ZamComp", "Damien", "VST"),
            described("ZamComp", "Damien", "VST3") },
          effects, "-- Damien[ZamComp (LV2),ZamComp (VST),ZamComp (VST3)]" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(outline(*s, make_add_fx_menu(*s, [](int) {}, c.filter, c.known, builtins())), c.expected) << c.what;
}

TEST(PluginMenu, ItemsPickTheirIndexAndCarryTheirFormatsIcon)
{
    auto s = vyr::test::panel_stage();
    const juce::Array<juce::PluginDescription> known { described("Comp", "Z", "LV2"), described("Comp", "Z", "VST"),
                                                       described("Comp", "Z", "VST3"), described("Comp", "Z", "vst") };
    std::vector<int> picked;
    const auto menu = make_add_fx_menu(*s, [&](int id) { picked.push_back(id); }, all, known, builtins());
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(icon_of(*s, menu[0]), "qv_icon");
    EXPECT_TRUE(kiv::is_separator(menu[2]));
    const auto& group = menu[3].children;
    ASSERT_EQ(group.size(), 4u);
    std::vector<std::string> icons;
    for (const auto& item : group)
    {
        icons.push_back(icon_of(*s, item));
        EXPECT_TRUE(item.gesture.empty());
        item.handler.invoke({});
    }
    menu[0].handler.invoke({});
    menu[1].handler.invoke({});
    // Equal names keep the known list's order: LV2, VST, VST3, "vst" (any other format).
    EXPECT_EQ(icons, (std::vector<std::string> { "au_icon", "vst_icon", "vst3_icon", "au_icon" }));
    EXPECT_EQ(picked, (std::vector<int> { 0, 1, 2, 3, -1, -2 }));
}

TEST(PluginFilters, TruthTable)
{
    using namespace event_surface;
    struct Row
    {
        juce::PluginDescription d;
        bool midi_add, effect_add, instrument_replace, effect_replace;
    };
    const Row rows[] = {
        { described("Metronome", "Brevant", "QVP", true), false, false, true, false },
        { described("Test Note", "Brevant", "QVP", true), false, false, true, false },
        { described("Kars", "DISTRHO", "VST", true), true, false, true, false },
        { described("ZamComp", "Damien", "LV2"), false, true, false, true },
        { described("L1", "Waves", "VST"), false, false, false, false },
        { described("Synth", "Waves", "VST", true), false, false, true, false },
        { described("L1", "Waves", "VST3"), false, true, false, true },
        { described("H910", "Eventide", "VST"), false, true, false, false },
        { described("H910", "Eventide", "LV2"), false, true, false, true },
        { described("H910", "eventide", "VST"), false, true, false, true },
    };
    for (const auto& r : rows)
    {
        const std::string what = r.d.name.toStdString() + " by " + r.d.manufacturerName.toStdString() + " as "
                                 + r.d.pluginFormatName.toStdString();
        EXPECT_EQ(add_filter_for_track_type(2)(r.d), r.midi_add) << what;
        EXPECT_EQ(add_filter_for_track_type(0)(r.d), r.effect_add) << what;
        EXPECT_EQ(add_filter_for_track_type(1)(r.d), r.effect_add) << what;
        EXPECT_EQ(accepts_for_instrument_replace(r.d), r.instrument_replace) << what;
        EXPECT_EQ(accepts_for_effect_replace(r.d), r.effect_replace) << what;
    }
}

TEST(PluginLabels, FormatsReadAsTheyAre)
{
    using namespace event_surface;
    EXPECT_EQ(plugin_display_name(described("Metronome", "Brevant", "QVP")), "Metronome");
    EXPECT_EQ(plugin_display_name(described("Piano", "mda", "LV2")), "Piano (LV2)");
    EXPECT_EQ(plugin_display_name(described("Kars", "DISTRHO", "VST")), "Kars (VST)");
    EXPECT_EQ(plugin_display_name(described("Comp", "Z", "VST3")), "Comp (VST3)");
}

} // namespace
