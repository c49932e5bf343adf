// The song's command tree against its table, the commands that still act
// while the mouse is dragged, and every command in a song without tracks.
#include "arrangement/song_commands.h"
#include "ui_toolkit/stage_access.h"
#include "arrangement/surface/selection_area.h"
#include "audio/channel_strip_processor.h"
#include "tests/arrangement/song_view_fixture.h"

#include <boost/any.hpp>

#include <boost/filesystem/operations.hpp>

#include <variant>

namespace {

namespace c = event_surface::commands;

enum kind { plain, integer, step, separator };

struct entry
{
    const char* text;
    const char* gesture;
    kind k;
};

const std::vector<std::pair<const char*, std::vector<entry>>>& expected_tree()
{
    static const std::vector<std::pair<const char*, std::vector<entry>>> tree {
        { "Edit",
          { { "Undo", "z", plain }, { "Redo", "<shift>+z...", plain }, { "--", "", separator },
            { "Cut", "x|{<cmd>+x}", plain }, { "Copy", "c|{<cmd>+c}", plain }, { "Paste", "v|{<cmd>+v}", integer },
            { "Paste Special", "<shift>+v...", plain }, { "Delete", "<del>", plain },
            { "Forward delete", "<fwd_del>", plain }, { "--", "", separator }, { "Select All", "a", integer },
            { "Clear Selection/Global Loop", "<esc>", plain } } },
        { "View",
          { { "Zoom time in/out", "<cmd>+(<down>|<up>)...", integer },
            { "Zoom vertical in/out", "<alt>+(<down>|<up>)...", integer },
            { "Zoom combined in/out", "<cmd>+<alt>+(<down>|<up>)...|{<alt>+<cmd>+(<down>|<up>)...}", integer } } },
        { "Track",
          { { "Add audio track", "tna", integer }, { "Add instrument track", "tni", integer },
            { "Add midi track", "tnm", integer }, { "Add command track", "tnt", integer },
            { "Add control track", "tnc", integer }, { "--", "", separator }, { "Rename...", "tr", integer },
            { "Toggle solo", "{t+s...}|ts", integer }, { "Toggle power", "{t+p...}|tp", integer },
            { "Cycle audition type...", "{t+a...}|ta", integer }, { "Unsolo all tracks", "tu", integer },
            { "--", "", separator }, { "Toggle track panel", "tt", integer },
            { "Next/Previous track panel", "t+(<down>|<up>)...|{t(<down>|<up>)}", integer },
            { "Increase/Decrease volume", "g+(<left>|<right>|<down>|<up>)...|{g(<left>|<right>|<down>|<up>)}", step },
            { "Show primary plugin UI...", "tii", integer }, { "--", "", separator },
            { "Duplicate track", "{t+v...}|tv", step },
            { "Delete track...", "{t+<del>...}|t<del>|{t+<fwd_del>...}|{t<fwd_del>}", integer } } },
        { "Song",
          { { "Draw Record Loop", "<cmd>+(<left>|<right>)...", step },
            { "Draw Play Loop", "<alt>+(<left>|<right>)...", step }, { "Name/Choose Loop", "n", plain },
            { "Set reference clips", "ss", plain }, { "Reset to reference clips", "sr", plain },
            { "Empty clips", "p<del>", plain },
            { "Select Range", "<shift>+(<left>|<right>|<down>|<up>|{<ctrl>})...", step },
            { "Smart move/Zoom", "e+(<left>|<right>|<down>|<up>)...", step },
            { "Fill time looping", "ff", integer }, { "Lock/Unlock region(s)", "l", integer } } },
        { "Transport",
          { { "Play/Stop", "<space>", plain }, { "Record", "<ret>", plain }, { "Rewind", "r", plain },
            { "--", "", separator }, { "Toggle global loop", "gg", integer }, { "Toggle snap to grid", "fq", plain },
            { "Toggle visual metronome", "m", plain }, { "Set tempo", "b+(<left>|<right>|<down>|<up>)...", integer },
            { "Edit song length", "", plain }, { "--", "", separator }, { "Move left", "<left>", plain },
            { "Move right", "<right>", plain }, { "Move up", "<up>", plain }, { "Move down", "<down>", plain } } },
    };
    return tree;
}

kind kind_of(const kiv::menu_item_t& item)
{
    if (kiv::is_separator(item))
        return separator;
    return static_cast<kind>(item.handler.index());
}

class SongMenu : public vyr::test::song_view_test
{
};

TEST_F(SongMenu, HasFiveSubmenusOfFiftyEightEntriesAsTabled)
{
    show(new_song());
    const auto tree = view->menu();
    ASSERT_EQ(tree.size(), 5u);
    std::size_t entries = 0;
    for (std::size_t m = 0; m < tree.size(); ++m)
    {
        const auto& [title, items] = expected_tree()[m];
        EXPECT_EQ(tree[m].text, title);
        ASSERT_EQ(tree[m].children.size(), items.size()) << title;
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            const auto& got = tree[m].children[i];
            EXPECT_EQ(got.text, items[i].text) << title << " " << i;
            EXPECT_EQ(got.gesture, items[i].gesture) << items[i].text;
            EXPECT_EQ(kind_of(got), items[i].k) << items[i].text;
            if (items[i].k != separator)
            {
                EXPECT_TRUE(got.enabled && !got.checked && got.id == -1 && got.children.empty()) << items[i].text;
                EXPECT_TRUE(std::holds_alternative<std::monostate>(got.icon)) << items[i].text;
            }
        }
        entries += items.size();
    }
    EXPECT_EQ(entries, 58u);
    EXPECT_EQ(view->menu_items.size(), 5u) << "the tree is kept";
    const auto again = view->menu();
    EXPECT_EQ(again.size(), 5u);
    EXPECT_EQ(again[2].children[0].text, "Add audio track");
}

/// Runs an item of the tree as a menu would.
void choose(const std::vector<kiv::menu_item_t>& tree, const std::string& title)
{
    for (const auto& menu : tree)
        for (const auto& item : menu.children)
            if (item.text == title)
                return item.handler.invoke(kiv::event {});
    FAIL() << "no item " << title;
}

TEST_F(SongMenu, WhileTheMouseIsDraggedOnlyZoomAndLoopDrawingAct)
{
    show(new_song());
    const auto tree = view->menu();
    kiv::detail::impl_of(stage()).mouse_dragging = true;
    const auto lanes = surface().lanes().size();
    choose(tree, "Add audio track");
    choose(tree, "Play/Stop");
    EXPECT_EQ(surface().lanes().size(), lanes) << "no track added during a drag";
    EXPECT_FALSE(surface().transport_ui().play->active()) << "no playback started during a drag";
    kiv::detail::impl_of(stage()).mouse_dragging = false;
    choose(tree, "Play/Stop");
    EXPECT_TRUE(surface().transport_ui().play->active());
}

TEST_F(SongMenu, EveryCommandIsSafeInASongWithoutTracks)
{
    auto song = new_song();
    const auto folder = vyr::test::fresh_folder("songs") / "Empty.vyr";
    song->saveAs("Empty", folder);
    song.reset();
    show(std::make_unique<Application::Document>(app(), engine.context, engine.patchbay, folder));
    ASSERT_TRUE(surface().lanes().empty());
    const auto tree = view->menu();
    for (const auto& menu : tree)
        for (const auto& item : menu.children)
        {
            if (kiv::is_separator(item) || item.text.rfind("Add ", 0) == 0)
                continue;
            EXPECT_NO_THROW(item.handler.invoke(kiv::event {})) << item.text;
        }
    EXPECT_TRUE(surface().lanes().empty());
    // Adding a track to the empty song appends it.
    choose(tree, "Add midi track");
    ASSERT_EQ(surface().lanes().size(), 1u);
    EXPECT_EQ(track(0).trackType(), Audio::Track::midi);
}

/// The payloads a gesture step can be handed: none, its own, and those other
/// gestures' steps leave behind in the recogniser's state.
std::vector<std::pair<const char*, boost::any>> gesture_payloads()
{
    return { { "none", boost::any() },
             { "volume start", boost::any(0.5f) },
             { "duplicate range", boost::any(std::make_pair(1, 2)) },
             { "select range", boost::any(std::make_pair(event_surface::lane_beat_t { 1, 4.0 }, std::uint32_t(0))) },
             { "zoom", boost::any(true) },
             { "a text", boost::any(std::string("foreign")) } };
}

TEST_F(SongMenu, EveryGestureStepTakesAnyPayloadItMayBeHanded)
{
    show(new_song());
    const auto tree = view->menu();
    int steps = 0;
    for (const auto& menu : tree)
        for (const auto& item : menu.children)
        {
            const auto* step = std::get_if<kiv::gesture_step>(&item.handler);
            if (step == nullptr || item.text == "Duplicate track")
                continue; // a duplicate per call would grow the song without end: checked below
            ++steps;
            for (const auto& [name, payload] : gesture_payloads())
                for (const int kind : { 1, 2, 0 })
                    for (const int value : { 0, 1, 2, 3, 4 })
                        for (const int repeat : { 0, 1 })
                        {
                            surface().hover_lane(1);
                            EXPECT_NO_THROW((*step)(kiv::handler::state { kind, 1, repeat, value, {}, payload }))
                                << item.text << " with " << name << ", kind " << kind << ", value " << value;
                        }
        }
    EXPECT_EQ(steps, 5) << "volume, record loop, play loop, range and smart move";
}

TEST_F(SongMenu, AForeignPayloadStartsTheVolumeAndDuplicateGesturesAfresh)
{
    show(new_song());
    surface().hover_lane(1);
    auto* strip = track(1).strip();
    ASSERT_NE(strip, nullptr);
    strip->setParameterValue(Audio::ChannelStripProcessor::volumeParameter, 0.71428573f);
    for (const auto& [name, payload] : gesture_payloads())
    {
        if (payload.type() == typeid(float))
            continue;
        const float before = strip->parameter(Audio::ChannelStripProcessor::volumeParameter);
        const auto after = c::volume_step(*view, { 2, 1, 1, 1, {}, payload });
        EXPECT_NEAR(strip->parameter(Audio::ChannelStripProcessor::volumeParameter), before + 1.0f / 70, 1e-5) << name;
        EXPECT_EQ(flashed(), "Audio Track: +1.0dB") << name << ": the step counts from the volume it found";
        ASSERT_EQ(after.payload.type(), typeid(float)) << name;
        EXPECT_EQ(boost::any_cast<float>(after.payload), before) << name;
    }

    // A repetition handed another gesture's payload duplicates the hover lane, as a first press would.
    for (const auto& [name, payload] : gesture_payloads())
    {
        if (payload.type() == typeid(std::pair<int, int>) || payload.empty())
            continue;
        const auto lanes = surface().lanes().size();
        surface().hover_lane(1);
        const auto after = c::duplicate_track(*view, { 2, 1, 1, 0, {}, payload });
        ASSERT_EQ(surface().lanes().size(), lanes + 1) << name;
        EXPECT_EQ(track(2).trackType(), track(1).trackType()) << name;
        EXPECT_EQ((boost::any_cast<std::pair<int, int>>(after.payload)), (std::pair<int, int> { 1, 3 })) << name;
    }
}

} // namespace
