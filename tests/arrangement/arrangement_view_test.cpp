// The song view on a stage without a window and an engine without a
// device: the six default tracks of a new song with their cables and
// inserts, an opened song taken as it is, the track-panel column, cables
// made and removed through the view, and the backups rolled at the end.
#include "application/application.h"
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/track_panel.h"
#include "arrangement/surface/surface_node.h"
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/insert.h"
#include "audio/mixer.h"
#include "audio/patchbay.h"
#include "audio/terminal.h"
#include "audio/transport.h"
#include "tests/arrangement/song_view_fixture.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using event_surface::arrangement_view;

/// Whether any cable of the terminal ends at (or starts from) a terminal of the patch bay.
bool cabled_to_patchbay(const Audio::Terminal* terminal)
{
    if (terminal == nullptr)
        return false;
    for (const auto* cable : terminal->cables)
    {
        const Audio::Terminal* other = cable->source == terminal ? cable->destination : cable->source;
        if (other != nullptr && other->owner() != nullptr
            && other->owner()->type() == Application::ObjectType::patchbay)
            return true;
    }
    return false;
}

struct ArrangementView : vyr::test::song_view_test
{
};

/// Counts the files written into place under one name in a folder (renamed
/// there or written there), from its creation on.
class writes_watch
{
public:
    writes_watch(const fs::path& folder, std::string name) : name_(std::move(name))
    {
        fs::create_directories(folder);
        fd_ = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~writes_watch() { ::close(fd_); }

    int count()
    {
        alignas(inotify_event) char buffer[16384];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && std::strcmp(event->name, name_.c_str()) == 0)
                    ++count_;
                at += sizeof(inotify_event) + event->len;
            }
        return count_;
    }

private:
    std::string name_;
    int fd_ = -1;
    int count_ = 0;
};

TEST_F(ArrangementView, FillingTheViewWritesTheAutosaveOnce)
{
    auto song = new_song();
    writes_watch autosaves(song->folder(), "autosave.xml");
    show(std::move(song));
    EXPECT_EQ(autosaves.count(), 1) << "six default tracks, one autosave";
    view->create_track_ui(Audio::Track::audio);
    EXPECT_GE(autosaves.count(), 2) << "a track added later autosaves";
}

TEST_F(ArrangementView, ANewSongHasSixDefaultTracksWithTheirCablesAndInserts)
{
    show(new_song());
    EXPECT_EQ(lane_names(), (std::vector<std::string> { "Metronome", "Audio Track", "Test Note", "MIDI Track",
                                                        "Control Track", "Command Track" }));
    const std::vector<Audio::Track::Type> types { Audio::Track::instrument, Audio::Track::audio,
                                                  Audio::Track::instrument, Audio::Track::midi,
                                                  Audio::Track::control, Audio::Track::command };
    struct Cables { bool input; bool output; };
    const std::vector<Cables> cables { { false, true }, { false, true }, { true, true },
                                       { true, false }, { false, false }, { false, false } };
    for (int i = 0; i < 6; ++i)
    {
        auto& t = track(i);
        EXPECT_EQ(&t, &view->document().tracks[std::size_t(i)]) << "lane i shows track i";
        EXPECT_EQ(t.trackType(), types[std::size_t(i)]) << i;
        EXPECT_FALSE(t.manualName) << i;
        auto* channel = t.channel();
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(cabled_to_patchbay(channel->midiInputs.at(0)), cables[std::size_t(i)].input) << i;
        EXPECT_EQ(cabled_to_patchbay(channel->audioOutputs.at(0)), cables[std::size_t(i)].output) << i;
        const std::size_t inserts = (i == 0 || i == 2) ? 1 : 0;
        ASSERT_EQ(channel->inserts.size(), inserts) << i;
    }
    EXPECT_EQ(track(0).channel()->inserts[0].description.name, "Metronome");
    EXPECT_EQ(track(2).channel()->inserts[0].description.name, "Test Note");
    EXPECT_EQ(view->surface().caret_lane(), 0);
    EXPECT_EQ(view->surface().caret_beat(), 0.0);
}

TEST_F(ArrangementView, TheScreenHasElevenChildrenAndOnePanelPerLane)
{
    show(new_song());
    ASSERT_EQ(view->children.size(), 11u);
    EXPECT_EQ(view->children[3].get(), &view->surface());
    EXPECT_EQ(view->children[10]->z_index(), 13000);
    ASSERT_EQ(view->panel_column().children.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
    {
        auto& panel = dynamic_cast<event_surface::track_panel&>(*view->panel_column().children[i]);
        EXPECT_EQ(&panel.lane, view->surface().lanes()[i]);
        EXPECT_EQ(panel.name_field().text_value, lane_names()[i]) << "panels are refreshed";
    }
    EXPECT_EQ(view->open_panel_index, -1);
    EXPECT_EQ(kiv::detail::impl_of(stage()).focus_node, view);
}

TEST_F(ArrangementView, TheSongBecomesTheOneTheEnginePlays)
{
    auto song = new_song();
    auto* transport = song->transport.get();
    // Another song's transport is current until the view takes over.
    auto other = new_song();
    ASSERT_EQ(engine.context.sequencer.transport.load(), other->transport.get());
    auto made = std::make_shared<arrangement_view>(stage(), root, std::move(song));
    EXPECT_TRUE(made->document().attached.load());
    view = made.get();
    root->add_child_node(std::move(made));
    view->init_ui();
    EXPECT_EQ(engine.context.sequencer.transport.load(), transport);
    EXPECT_EQ(Audio::Transport::playHead.owner.load(), transport);
    close();
    other.reset();
}

TEST_F(ArrangementView, TheSavedUndoMarkIsTheNewestUndoPosition)
{
    int value = 0;
    stage().perform_undo_action("step", [&] { ++value; }, [&] { --value; }, true);
    const auto position = stage().undo_position();
    ASSERT_NE(position, 0);
    show(new_song());
    EXPECT_EQ(view->saved_undo_mark, position);
    EXPECT_FALSE(stage().changed_since(view->saved_undo_mark));
}

struct OpenedSong : ArrangementView
{
    /// A saved song of three tracks, one of them named by the user, reopened.
    std::unique_ptr<Application::Document> saved_song(bool withTracks)
    {
        auto song = new_song();
        if (withTracks)
        {
            auto& vocals = song->create_track(Audio::Track::audio);
            vocals.setName("Vocals");
            vocals.manualName = true;
            song->create_track(Audio::Track::midi).setName("Keys");
            song->create_track(Audio::Track::command).setName("Cues");
        }
        folder = vyr::test::fresh_folder("songs");
        song->saveAs("Tune", folder / "Tune.vyr");
        song.reset();
        return std::make_unique<Application::Document>(app(), engine.context, engine.patchbay, folder / "Tune.vyr");
    }
    fs::path folder;
};

TEST_F(OpenedSong, AddsConnectsAndRenamesNothing)
{
    auto song = saved_song(true);
    const auto cables = song->mixer->cables->size();
    show(std::move(song));
    EXPECT_EQ(lane_names(), (std::vector<std::string> { "Vocals", "Keys", "Cues" }));
    EXPECT_EQ(view->document().mixer->cables->size(), cables);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(track(i).channel()->inserts.size(), 0u) << i;
    EXPECT_EQ(view->panel_column().children.size(), 3u);
}

TEST_F(OpenedSong, BuildingItsLanesWritesTheAutosaveOnce)
{
    auto song = saved_song(true);
    writes_watch autosaves(folder / "Tune.vyr", "autosave.xml");
    show(std::move(song));
    EXPECT_EQ(autosaves.count(), 1);
}

TEST_F(OpenedSong, WithoutTracksIsEmpty)
{
    show(saved_song(false));
    EXPECT_TRUE(view->surface().lanes().empty());
    EXPECT_TRUE(view->panel_column().children.empty());
    EXPECT_EQ(view->surface().caret_lane(), 0);
    view->drop_all_track_panels();
    view->create_all_track_panels();
    EXPECT_TRUE(view->panel_column().children.empty());
}

TEST_F(OpenedSong, ClosingTheViewRollsTheAutosaveIntoTheBackups)
{
    show(saved_song(true));
    ASSERT_TRUE(fs::exists(folder / "Tune.vyr" / "autosave.xml")) << "opening autosaves once its lanes are built";
    close();
    EXPECT_FALSE(fs::exists(folder / "Tune.vyr" / "autosave.xml"));
    EXPECT_TRUE(fs::exists(folder / "Tune.vyr" / "autosave.xml.1"));
}

TEST_F(ArrangementView, RebuildingThePanelsLeavesOnePerLaneAndTheFocusOnTheSurface)
{
    show(new_song());
    view->open_panel_index = 2;
    view->surface().lanes()[2]->header().visible = false;
    view->surface().lanes()[2]->header().interactive_flag = false;
    view->drop_all_track_panels();
    EXPECT_TRUE(view->panel_column().children.empty());
    EXPECT_EQ(view->open_panel_index, -1);
    view->create_all_track_panels();
    ASSERT_EQ(view->panel_column().children.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
    {
        auto* lane = view->surface().lanes()[i];
        EXPECT_EQ(&dynamic_cast<event_surface::track_panel&>(*view->panel_column().children[i]).lane, lane);
        EXPECT_TRUE(lane->header().visible && lane->header().interactive_flag) << i;
    }
    EXPECT_EQ(kiv::detail::impl_of(stage()).focus_node, &view->surface());
}

TEST_F(ArrangementView, AHardwareInputNamesOnlyAnAudioTrackTheUserHasNotNamed)
{
    show(new_song());
    auto& input = engine.hardwareInput();
    const auto panelName = [this](int lane) {
        return dynamic_cast<event_surface::track_panel&>(*view->panel_column().children[std::size_t(lane)])
            .name_field()
            .text_value;
    };

    auto& audio = track(1);
    view->connect_terminals(&input, audio.channel()->audioInputs.at(0), input.name(), "");
    EXPECT_EQ(audio.name(), Audio::display_name(input));
    EXPECT_EQ(audio.channel()->name(), audio.name());
    EXPECT_FALSE(audio.manualName);
    EXPECT_EQ(panelName(1), audio.name()) << "the destination's panel is refreshed";

    auto& named = view->create_track_ui(Audio::Track::audio).track;
    named.setName("Guitar");
    named.manualName = true;
    view->connect_terminals(&input, named.channel()->audioInputs.at(0), input.name(), "");
    EXPECT_EQ(named.name(), "Guitar");

    auto& instrument = track(2);
    view->connect_terminals(&input, instrument.channel()->audioInputs.at(0), input.name(), "");
    EXPECT_EQ(instrument.name(), "Test Note");
}

TEST_F(ArrangementView, RemovingACableAutosavesFirstAndTakesItOutOfTheMixer)
{
    show(new_song());
    auto& from = track(1);
    auto& to = track(3);
    auto* cable = view->connect_terminals(from.channel()->midiOutputs.at(0), to.channel()->midiInputs.at(0), "", "");
    const auto before = view->document().mixer->cables->size();
    view->remove_cable(*cable);
    EXPECT_EQ(view->document().mixer->cables->size(), before - 1);
    EXPECT_TRUE(fs::exists(view->document().folder() / "autosave.xml"));
    EXPECT_TRUE(from.channel()->midiOutputs.at(0)->cables.empty());
}

TEST(ArrangementViewOfTheApplication, ANewSongNeedsTheRunningEngine)
{
    Application::Application::get().pimpl().initialize();
    auto& stage = *Application::Application::get().stage();
    EXPECT_THROW(arrangement_view(stage, nullptr), std::runtime_error);
    Application::Application::destroy();
}

} // namespace
