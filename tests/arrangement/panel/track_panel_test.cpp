// The track panel on a stage without a window: the frame of every track
// type, the layout, the slides and the bottom bar, refreshes, and the rows of
// the insert and sources sections, on a real song of an engine without a device.
#include "application/application.h"
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/insert_clipboard.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/insert_row.h"
#include "arrangement/panel/plugin_editor_window.h"
#include "arrangement/panel/section.h"
#include "arrangement/panel/track_panel.h"
#include "arrangement/panel/track_panel_body.h"
#include "arrangement/surface/surface_node.h"
#include "audio/automation_track_processor.h"
#include "audio/channel.h"
#include "audio/insert.h"
#include "audio/track.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"
#include "ui_toolkit/popup_background.h"
#include "ui_toolkit/scroll_area.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"
#include "ui_toolkit/text_toggle_button.h"

#include <gtest/gtest.h>

namespace {

using namespace event_surface;
using Audio::Track;

constexpr double window_height = 800;

struct TrackPanel : testing::Test
{
    TrackPanel()
    {
        app().pimpl().initialize();
        root = stage().root(std::make_shared<kiv::node>(stage(), nullptr));
        kiv::detail::impl_of(stage()).content_resized({ 1280, window_height });
        saved_limit = ::settings::fps_limited.load();
    }
    ~TrackPanel() override
    {
        ::settings::fps_limited = saved_limit;
        if (view != nullptr)
            root->remove_child(view);
        Application::Application::destroy();
    }

    static Application::Application& app() { return Application::Application::get(); }
    static kiv::stage& stage() { return *app().stage(); }

    /// A new song shown as the root view shows it, with its default tracks.
    arrangement_view& show()
    {
        auto song = std::make_unique<Application::Document>(Application::Object::genRandomId(), "New Song", &app(),
                                                            engine.context, engine.patchbay);
        auto made = std::make_shared<arrangement_view>(stage(), root, std::move(song));
        view = made.get();
        root->add_child_node(std::move(made));
        view->init_ui();
        view->set_bounds({ 0, 0, 1280, window_height });
        return *view;
    }

    track_panel& panel(int i) const { return static_cast<track_panel&>(*view->panel_column().children.at(i)); }
    track_panel& add(Track::Type type)
    {
        auto& lane = view->create_track_ui(type);
        return *view->panel_of(lane.track);
    }
    std::string flashed_text() const
    {
        return kiv::detail::impl_of(stage()).flash_text != nullptr ? kiv::detail::impl_of(stage()).flash_text->text_value : std::string();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            kiv::detail::impl_of(stage()).update();
    }

    vyr::test::offline_engine_root engine;
    kiv::node* root = nullptr;
    arrangement_view* view = nullptr;
    bool saved_limit = true;
};

std::vector<std::string> section_titles(const track_panel::impl_t& body)
{
    std::vector<std::string> titles;
    for (const auto& child : body.content().children)
        if (const auto* s = dynamic_cast<const labeled_section*>(child.get()))
            titles.push_back(s->title().text_value);
        else if (const auto* b = dynamic_cast<const kiv::text_button*>(child.get()))
            titles.push_back("[" + b->label + "]");
    return titles;
}

TEST_F(TrackPanel, TheFrameOfEveryTrackType)
{
    show();
    using V = std::vector<std::string>;
    const std::string midi_fx = "Quantize               Note Repeat";
    struct Case { Track::Type type; V sections; double scroll_height; bool strip; };
    const Case cases[] = {
        { Track::audio, { "Input", "FX", "Output" }, window_height - 316, true },
        { Track::instrument, { "Input", midi_fx, "Instrument", "FX", "Output" }, window_height - 316, true },
        { Track::midi, { "Input", midi_fx, "FX", "Output" }, window_height - 316, true },
        { Track::command, { "[Learn]", "Command Sources" }, window_height - 66, false },
        { Track::control, { "[Learn]", "Control Sources" }, window_height - 66, false },
    };
    for (const auto& c : cases)
    {
        auto& p = add(c.type);
        auto& body = p.body();
        EXPECT_EQ(section_titles(body), c.sections) << c.type;
        EXPECT_DOUBLE_EQ(body.scroll->stored_bounds.h, c.scroll_height) << c.type;
        EXPECT_EQ(body.strip->visible, c.strip) << c.type;
        EXPECT_EQ(body.strip->interactive_flag, c.strip) << c.type;
        EXPECT_EQ(body.name_text->stored_bounds, (kiv::trect<double> { 5, 2, 220, 26 })) << c.type;
    }
}

// The body's fill is built from the track's colour; a track whose colour changes
// (the song's default tracks when the view fills, every track when one is added)
// gets a panel in its new colour.
TEST_F(TrackPanel, PanelsFollowTheirTracksNewColours)
{
    show();
    const auto check = [&](const char* when) {
        for (auto* lane : view->surface().lanes())
        {
            const kiv::color track(lane->track.color.load());
            const kiv::color fill = view->panel_of(lane->track)->body().fill_color;
            EXPECT_NEAR(fill.hue(), track.hue(), 0.01) << lane->track.name() << ", " << when;
        }
    };
    check("after the view filled");
    add(Track::audio);
    check("after a track was added");
}

TEST_F(TrackPanel, EmptySectionsAndListsHaveTheirLeastHeights)
{
    show();
    auto& p = add(Track::audio);
    auto& body = p.body();
    auto* fx = static_cast<labeled_section*>(body.effects_section);
    ASSERT_NE(body.fx_list(), nullptr);
    EXPECT_DOUBLE_EQ(body.fx_list()->stored_bounds.h, 40) << "an empty list";
    EXPECT_DOUBLE_EQ(fx->stored_bounds.h, 40 + 42);
    auto& control = add(Track::control).body();
    // The sources section of a track that learned nothing holds an empty list.
    EXPECT_DOUBLE_EQ(static_cast<labeled_section*>(control.sources_section)->stored_bounds.h, 40 + 42);
    // The new track recoloured the others, which rebuilt their panels' bodies.
    auto& rebuilt = p.body();
    labeled_section& bare = rebuilt.content().add_child<labeled_section>("Bare", kiv::colors::grey);
    rebuilt.instrument_section = &bare;
    rebuilt.set_bounds(rebuilt.stored_bounds);
    EXPECT_DOUBLE_EQ(bare.stored_bounds.h, 77) << "a section with nothing inside";
}

// Scrolled to its end, a panel taller than its scroll area shows its last
// section's bottom edge at the area's bottom, with no gap after it.
TEST_F(TrackPanel, TheSectionsScrollNoFurtherThanTheLastOne)
{
    constexpr double short_window = 500;
    kiv::detail::impl_of(stage()).content_resized({ 1280, short_window });
    show();
    view->set_bounds({ 0, 0, 1280, short_window });
    for (const auto type : { Track::instrument, Track::audio })
    {
        auto& body = add(type).body();
        const auto& last = body.output_section->stored_bounds;
        const double area = body.scroll->stored_bounds.h;
        ASSERT_GT(last.y + last.h, area) << type << ": the sections are taller than the area";
        EXPECT_DOUBLE_EQ(body.content().stored_bounds.h, last.y + last.h) << type;
    }
    // A panel whose sections fit keeps the area's height, so that it does not scroll.
    auto& control = add(Track::control).body();
    EXPECT_DOUBLE_EQ(control.content().stored_bounds.h, control.scroll->stored_bounds.h);
}

// The note values open on the stage's own popup background; dimming the
// window is the learn prompt's alone.
TEST_F(TrackPanel, TheNoteValuePopupLeavesTheWindowUndimmed)
{
    show();
    auto& body = add(Track::midi).body();
    auto* section = static_cast<labeled_section*>(body.midi_fx_section);
    ASSERT_NE(section, nullptr);
    auto& quantize = static_cast<kiv::text_button&>(*section->inner->children.front()->children.front());
    quantize.on_click();
    const auto popup = kiv::detail::impl_of(stage()).current_popup.lock();
    ASSERT_NE(popup, nullptr);
    ASSERT_FALSE(popup->children.empty()) << "the grid is on it";
    popup->close();
    const auto plain = stage().make_popup();
    EXPECT_EQ(popup->fill_color, plain->fill_color);
    plain->close();
}

TEST_F(TrackPanel, SlidesTakeSixFramesWithTheLimitAndElevenWithout)
{
    show();
    for (const bool limited : { true, false })
    {
        ::settings::fps_limited = limited;
        auto& p = add(Track::audio);
        frames(1);
        p.start_slide(true, false, false);
        int moving = 0;
        while (!p.interactive_flag && moving < 50)
        {
            frames(1);
            ++moving;
        }
        EXPECT_EQ(moving, limited ? 6 : 11);
        EXPECT_TRUE(p.visible);
        EXPECT_EQ(p.stored_bounds.x, 0);
        p.start_slide(false, false, false);
        frames(limited ? 6 : 11);
        EXPECT_FALSE(p.visible);
        EXPECT_DOUBLE_EQ(p.stored_bounds.x, -track_panel::width);
    }
}

TEST_F(TrackPanel, RefreshKeepsOpenPanelsOpenAndEndsASlide)
{
    show();
    ::settings::fps_limited = false;
    auto& p = add(Track::audio);
    p.start_slide(true, false, false);
    frames(3);
    p.refresh();
    frames(1);
    EXPECT_TRUE(p.visible);
    EXPECT_TRUE(p.interactive_flag);
    EXPECT_EQ(p.stored_bounds.x, 0) << "the slide ended at once";

    p.body().scroll->scroll_pos({ 0, 17 });
    p.refresh();
    EXPECT_EQ(p.body().scroll->position, (kiv::tpoint<double> { 0, 17 }));

    auto& closed = add(Track::midi);
    closed.refresh();
    frames(1);
    EXPECT_FALSE(closed.visible);
}

TEST_F(TrackPanel, TheBottomBarAndTheOverscrollMoveBetweenLanes)
{
    auto& v = show();
    const int n = static_cast<int>(v.surface().lanes().size());
    ASSERT_GE(n, 2);
    v.toggle_track_panel(0);
    EXPECT_EQ(v.open_panel_index, 0);
    panel(0).body().next_action();
    EXPECT_EQ(v.open_panel_index, 1);
    panel(1).body().previous_action();
    EXPECT_EQ(v.open_panel_index, 0);
    panel(0).body().previous_action();
    EXPECT_EQ(v.open_panel_index, n - 1) << "previous of the first is the last";
    panel(n - 1).body().scroll->overscroll_callback(kiv::direction::down);
    EXPECT_EQ(v.open_panel_index, 0) << "next of the last is the first";
    panel(0).body().scroll->overscroll_callback(kiv::direction::right);
    EXPECT_EQ(v.open_panel_index, 0) << "a swipe to the right does nothing";
    panel(0).body().scroll->overscroll_callback(kiv::direction::up);
    EXPECT_EQ(v.open_panel_index, n - 1);
    panel(n - 1).body().scroll->overscroll_callback(kiv::direction::left);
    EXPECT_EQ(v.open_panel_index, -1) << "a swipe to the left closes";
}

TEST_F(TrackPanel, ClicksOnTheBodyCloseOnlyInTheBottomStrip)
{
    auto& v = show();
    v.toggle_track_panel(0);
    kiv::event e;
    e.type = kiv::event_type::mouse_click;
    e.position = { 100, 300 };
    panel(0).body().on_mouse_click(e);
    EXPECT_TRUE(e.handled);
    EXPECT_EQ(v.open_panel_index, 0);
    e.position = { 100, window_height - 10 };
    panel(0).body().on_mouse_click(e);
    EXPECT_EQ(v.open_panel_index, -1);
}

// -- the insert rows -----------------------------------------------------------

/// The rows of the panel's effects list.
std::vector<fx_list_item*> fx_rows(track_panel& p)
{
    std::vector<fx_list_item*> rows;
    if (auto* list = p.body().fx_list())
        for (auto& row : list->children)
            rows.push_back(static_cast<fx_list_item*>(row.get()));
    return rows;
}

fx_list_item* instrument_row(track_panel& p)
{
    auto* section = static_cast<labeled_section*>(p.body().instrument_section);
    return section == nullptr || section->inner->children.empty()
               ? nullptr
               : static_cast<fx_list_item*>(section->inner->children.front().get());
}

std::vector<std::string> item_texts(const std::vector<kiv::menu_item_t>& items)
{
    std::vector<std::string> texts;
    for (const auto& item : items)
        texts.push_back(item.text);
    return texts;
}

TEST_F(TrackPanel, InsertRowsShowTheChain)
{
    auto& v = show();
    auto& audio = add(Track::audio);
    EXPECT_TRUE(fx_rows(audio).empty()) << "an empty chain";

    // The default Test Note track: its instrument row has no delete button or item.
    auto& keys = panel(2);
    auto* row = instrument_row(keys);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->delete_button->visible);
    EXPECT_EQ(item_texts(row->menu()), (std::vector<std::string> { "Copy", "Paste" }));
    EXPECT_TRUE(fx_rows(keys).empty());

    v.append_insert(audio.lane.track, -1);
    auto& fresh = *v.panel_of(audio.lane.track);
    ASSERT_EQ(fx_rows(fresh).size(), 1u);
    EXPECT_EQ(item_texts(fx_rows(fresh)[0]->menu()), (std::vector<std::string> { "Copy", "Delete", "Paste" }));
}

TEST_F(TrackPanel, PowerOffGreysTheRowAndTheEditorStaysShut)
{
    auto& v = show();
    auto& audio = add(Track::audio);
    v.append_insert(audio.lane.track, -2);
    auto* row = fx_rows(*v.panel_of(audio.lane.track)).at(0);
    row->power_toggle->active(false);
    EXPECT_FALSE(row->insert.enabled.load());
    EXPECT_EQ(row->name_label->color, kiv::colors::grey);
    EXPECT_EQ(row->border_color, kiv::colors::grey);
    kiv::event click;
    click.type = kiv::event_type::mouse_click;
    row->name_label->on_mouse_click(click);
    EXPECT_TRUE(plugin_editor_window::active_plugin_editor_windows.empty());
    row->power_toggle->active(true);
    row->name_label->on_mouse_click(click);
    EXPECT_TRUE(plugin_editor_window::active_plugin_editor_windows.empty()) << "a built-in has no editor";
    // A rebuild shows the switch as the insert has it.
    v.panel_of(audio.lane.track)->refresh();
    EXPECT_TRUE(fx_rows(*v.panel_of(audio.lane.track)).at(0)->power_toggle->active());
}

TEST_F(TrackPanel, AQuickDoubleDeleteDeletesOneInsert)
{
    auto& v = show();
    auto& audio = add(Track::audio);
    v.append_insert(audio.lane.track, -1);
    v.append_insert(audio.lane.track, -2);
    auto* row = fx_rows(*v.panel_of(audio.lane.track)).at(0);
    row->delete_button->on_click();
    row->delete_button->on_click();
    vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
    ASSERT_EQ(audio.lane.track.channel()->inserts.size(), 1u);
    EXPECT_EQ(audio.lane.track.channel()->inserts[0].description.name, "Test Note");
}

TEST_F(TrackPanel, InstrumentNamesFollowTheirFirstPlugin)
{
    auto& v = show();
    auto& synth = add(Track::instrument);
    Track& t = synth.lane.track;
    t.manualName = false;
    synth.lane.append_insert(-2);
    EXPECT_EQ(t.name().rfind("Test Note", 0), 0u) << t.name();
    EXPECT_FALSE(t.manualName);

    // Replacing a Test Note renames the track, and the name then counts as the user's.
    auto* row = instrument_row(*v.panel_of(t));
    ASSERT_NE(row, nullptr);
    const auto menu = row->choose_effect_menu();
    ASSERT_FALSE(menu.empty());
    menu.front().handler.invoke({}); // the Metronome
    EXPECT_EQ(t.channel()->inserts[0].description.name, "Metronome");
    EXPECT_EQ(t.name().rfind("Metronome", 0), 0u) << t.name() << ": named after the new insert, made unique";
    EXPECT_TRUE(t.manualName);
}

// -- the name header ----------------------------------------------------------

TEST_F(TrackPanel, RenamesAreUndoableWithTheirByUserFlags)
{
    auto& v = show();
    auto& audio = add(Track::audio);
    Track& t = audio.lane.track;
    audio.lane.name("Before", false);
    auto& label = *v.panel_of(t)->body().name_text;
    label.text("After", true);
    vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
    EXPECT_EQ(t.name(), "After");
    EXPECT_TRUE(t.manualName);
    kiv::detail::impl_of(stage()).undo_command();
    vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
    EXPECT_EQ(t.name(), "Before");
    EXPECT_FALSE(t.manualName);
    kiv::detail::impl_of(stage()).redo_command();
    vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
    EXPECT_EQ(t.name(), "After");
    EXPECT_TRUE(t.manualName);

    // An empty name is refused and shows the name again.
    const auto after = stage().undo_position();
    auto& again = *v.panel_of(t)->body().name_text;
    again.text("", true);
    EXPECT_EQ(stage().undo_position(), after);
    EXPECT_EQ(again.text_value, "After");

    // A committed name equal to the track's is still a step, and makes the name the user's.
    audio.lane.name("After", false);
    vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
    auto& same = *v.panel_of(t)->body().name_text;
    same.text("Typed over", false);
    const auto before = stage().undo_position();
    same.text("After", true);
    vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
    EXPECT_EQ(stage().undo_position(), before + 1);
    EXPECT_EQ(t.name(), "After");
    EXPECT_TRUE(t.manualName);
}

TEST_F(TrackPanel, RenameStepsOutliveTheirLane)
{
    auto& v = show();
    auto& lane = add(Track::audio).lane;
    lane.name("Gone", false);
    v.panel_of(lane.track)->body().name_text->text("Renamed", true);
    vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
    // The lane goes; its rename steps stay on the stack and then find nothing to do.
    v.drop_all_track_panels();
    auto& surface = v.surface();
    surface.remove_child(&lane);
    kiv::detail::impl_of(stage()).undo_command();
    EXPECT_NO_THROW(vyr::test::run_main_loop_for(std::chrono::milliseconds(50)));
}

// -- handlers whose action rebuilds their own panel -----------------------------

struct OpenPanel : TrackPanel
{
    /// Opens the panel of the lane and runs the slide to its end.
    track_panel& open(int lane)
    {
        view->toggle_track_panel(lane);
        frames(12);
        return panel(lane);
    }
    /// A left click at the centre of the node, routed as the window would.
    void click(kiv::node& n)
    {
        const auto r = n.local_to_global(n.bounds());
        const kiv::tpoint<double> at { r.x + r.w / 2, r.y + r.h / 2 };
        for (const auto type : { kiv::event_type::mouse_down, kiv::event_type::mouse_up })
        {
            kiv::event e;
            e.type = type;
            e.position = at;
            e.click_count = 1;
            stage().route(e);
        }
    }
};

TEST_F(OpenPanel, DeletingACableFromItsRow)
{
    auto& v = show();
    Track& audio = panel(1).lane.track;
    auto& channel = *audio.channel();
    const auto before = channel.audioOutputs.at(0)->cables.size();
    ASSERT_GT(before, 0u) << "the default audio track feeds the master";
    auto& p = open(1);
    auto* output = static_cast<labeled_section*>(p.body().output_section);
    auto& list = *output->inner->children.front();
    ASSERT_FALSE(list.children.empty());
    auto& row = *list.children.front();
    click(*row.children.back()); // its delete button
    EXPECT_EQ(channel.audioOutputs.at(0)->cables.size(), before - 1);
    EXPECT_EQ(v.open_panel_index, 1) << "the rebuilt panel stays open";
}

TEST_F(OpenPanel, DeletingALearnedSourceFromItsRow)
{
    show();
    Track& control = panel(4).lane.track;
    auto& processor = static_cast<Audio::AutomationTrackProcessor&>(*control.processor());
    processor.learn({ std::string("Keys"), Midi::Message::inline_message(0xB0, 7, 1) });
    processor.learn({ std::string("Keys"), Midi::Message::inline_message(0xB0, 8, 1) });
    panel(4).refresh();
    auto& p = open(4);
    auto* sources = static_cast<labeled_section*>(p.body().sources_section);
    auto& list = *sources->inner->children.front();
    ASSERT_EQ(list.children.size(), 2u);
    click(*list.children.front()->children.back());
    ASSERT_EQ(processor.filter().size(), 1u);
    EXPECT_EQ(processor.filter()[0].message.data1(), 8);
}

TEST_F(OpenPanel, CutAndPasteFromTheListsMenu)
{
    auto& v = show();
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : engine.context.formatManager.getFormats())
        if (format->getName() == "LV2")
            format->findAllTypesForFile(found, "http://drobilla.net/plugins/mda/Overdrive");
    ASSERT_FALSE(found.isEmpty());
    engine.context.knownPlugins.addType(*found[0]);
    const int overdrive = engine.context.knownPlugins.getNumTypes() - 1;
    auto& p = open(1);
    Track& audio = p.lane.track;
    v.insert_insert(audio, 0, overdrive);
    v.insert_insert(audio, 1, overdrive);
    auto& fresh = *v.panel_of(audio);
    auto& first = *fresh.body().fx_list()->children.front();
    const auto r = first.local_to_global(first.bounds());
    kiv::detail::impl_of(stage()).last_pointer_position = { r.x + 5, r.y + 5 };
    const auto items = fresh.body().fx_list()->menu();
    ASSERT_EQ(items.front().text, "Cut");
    items.front().handler.invoke({});
    ASSERT_EQ(audio.channel()->inserts.size(), 1u);
    EXPECT_EQ(flashed_text().rfind("Cut ", 0), 0u) << flashed_text();
    // Paste it back below the remaining row.
    auto& again = *v.panel_of(audio);
    auto& remaining = *again.body().fx_list()->children.front();
    const auto q = remaining.local_to_global(remaining.bounds());
    kiv::detail::impl_of(stage()).last_pointer_position = { q.x + 5, q.y + q.h - 2 };
    again.body().fx_list()->menu()[1].handler.invoke({});
    ASSERT_EQ(audio.channel()->inserts.size(), 2u);
    EXPECT_EQ(flashed_text().rfind("Pasted ", 0), 0u) << flashed_text();
}

// A plug-in that did not load stands in as "None" and carries the state the
// song saved for it: Copy and Cut have nothing to put on the clipboard, and
// Cut keeps the insert rather than losing that state.
TEST_F(OpenPanel, CopyAndCutLeaveAnInsertWhosePluginDidNotLoad)
{
    auto& v = show();
    auto& p = open(1);
    Track& audio = p.lane.track;
    auto& channel = *audio.channel();
    juce::PluginDescription gone;
    gone.name = "Vintage Verb";
    gone.pluginFormatName = "VST3";
    gone.fileOrIdentifier = "/nowhere/Vintage Verb.vst3";
    gone.numInputChannels = 2;
    gone.numOutputChannels = 2;
    channel.emplace_insert(0, std::make_unique<Audio::Insert>(Application::Object::genRandomId(), &channel, gone, 2, 2,
                                                              "5.ABCDEFH", engine.context));
    ASSERT_TRUE(channel.inserts[0].isSubstitute());
    v.panel_of(audio)->refresh();
    kiv::detail::impl_of(stage()).clipboard_contents("text", "kept");
    const auto clipboard = [&] { return kiv::detail::impl_of(stage()).clipboard_contents(kiv::clipboard_type::general); };
    const auto before = clipboard();

    auto& row = static_cast<fx_list_item&>(*v.panel_of(audio)->body().fx_list()->children.front());
    const auto r = row.local_to_global(row.bounds());
    kiv::detail::impl_of(stage()).last_pointer_position = { r.x + 5, r.y + 5 };
    row.menu().front().handler.invoke({}); // Copy
    EXPECT_EQ(flashed_text(), nothing_to_copy_message);
    EXPECT_EQ(clipboard(), before);

    stage().flash_message("-", kiv::colors::white);
    const auto items = v.panel_of(audio)->body().fx_list()->menu();
    ASSERT_EQ(items.front().text, "Cut");
    items.front().handler.invoke({});
    ASSERT_EQ(channel.inserts.size(), 1u) << "the insert stays";
    EXPECT_TRUE(channel.inserts[0].isSubstitute());
    EXPECT_EQ(channel.inserts[0].write()->getStringAttribute("fxState"), "5.ABCDEFH") << "with the state it carries";
    EXPECT_EQ(flashed_text(), nothing_to_copy_message);
    EXPECT_EQ(clipboard(), before);
}

} // namespace
