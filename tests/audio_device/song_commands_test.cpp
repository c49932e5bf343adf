// The song commands of the root view on a real device (a JACK server with the
// dummy backend): the File menu and what each command does to the open song,
// the window title and the recent songs; switching songs with the engine off
// the device; the save-changes question for every command that leaves a song.
#include "application/app_root.h"
#include "application/application.h"
#include "application/arrangement_access.h"
#include "application/document.h"
#include "application/engine_detachment.h"
#include "application/settings.h"
#include "application/song_package.h"
#include "arrangement/arrangement_view.h"
#include "audio/context.h"
#include "audio/patchbay.h"
#include "audio/plain_processor.h"
#include "ui_toolkit/alert.h"
#include "ui_toolkit/constraint_layout_node.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "tests/support/environment.h"
#include "tests/support/jack_server.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <deque>
#include <optional>

namespace {

namespace fs = boost::filesystem;

/// The window the root view titles and frames, without a desktop.
class recording_window final : public kiv::stage_window
{
public:
    void set_title(const std::string& title) override
    {
        title_ = title;
        titles.push_back(title);
    }
    std::string title() const override { return title_; }
    kiv::trect<double> frame() const override { return { 10, 20, 1024, 768 }; }
    void set_frame(const kiv::trect<double>&) override {}
    kiv::tsize<double> screen_size() const override { return { 1920, 1080 }; }
    void toggle_full_screen() override {}
    bool minimized() const override { return false; }
    void set_minimized(bool) override {}
    void zoom() override {}
    void close() override {}

    /// Every title given, in order.
    std::vector<std::string> titles;

private:
    std::string title_;
};

/// Counts the graph's blocks, and those it is asked to run while a song switch has the engine off the device.
class probe_processor final : public Audio::PlainProcessor<juce::AudioProcessor>
{
public:
    const juce::String getName() const override { return "probe"; }
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override
    {
        blocks.fetch_add(1);
        if (Application::engine_detachment::active())
            whileDetached.fetch_add(1);
    }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    std::atomic<int> blocks { 0 };
    std::atomic<int> whileDetached { 0 };
};

constexpr int yes = kiv::first_alert_button, no = yes + 1, cancel = yes + 2;

class SongCommands : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ready()) << "jackd did not start";
        app().initialize();
        app().start_engine();
        auto& s = stage();
        kiv::detail::impl_of(s).window = std::make_unique<recording_window>();
        root = static_cast<Application::app_root*>(s.root(std::make_shared<Application::app_root>(s, nullptr)));
        root->terminate = [this] { ++terminated; };
        app().ask = [this](const std::string& title, const std::string& text, const std::vector<std::string>&) {
            asked.push_back(title + ": " + text);
            if (answers.empty())
                return cancel;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        };
        root->file_dialogs = [this](kiv::file_dialog_builder& dialog) {
            dialogs.push_back((dialog.kind == 0 ? "save: " : "open: ") + dialog.message + " / " + dialog.prompt);
            if (chosen.empty())
                dialog.on_cancel();
            else
            {
                const auto path = chosen.front();
                chosen.pop_front();
                dialog.on_file(path);
            }
        };
        root->menu_screen({});
        ASSERT_NE(root->current_view(), nullptr);
    }
    void TearDown() override
    {
        root = nullptr;
        Application::Application::destroy(); // the engine goes before its server does
    }

    static Application::Application::PImpl& app() { return Application::Application::get().pimpl(); }
    static kiv::stage& stage() { return *Application::Application::get().stage(); }
    Application::Document& song() const { return Application::document_of(*root->current_view()); }
    std::string title() const { return kiv::detail::impl_of(stage()).window->title(); }

    /// Chooses a File menu entry as the menu does, and lets what it posted run.
    void choose(const std::string& entry)
    {
        for (const auto& item : root->make_file_menu().children)
            if (item.text == entry)
            {
                item.handler.invoke(kiv::event {});
                vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
                return;
            }
        FAIL() << "no File entry " << entry;
    }

    /// A change the undo history knows of.
    void edit() { stage().perform_undo_action("Edit", [] {}, [] {}, true); }

    /// A song saved as `name` in a folder of its own, and open.
    fs::path savedSong(const std::string& name)
    {
        const auto folder = vyr::test::fresh_folder("songs") / name;
        chosen.push_back(folder.string());
        choose("Save As...");
        return fs::path(Application::song_package_path(folder.string()));
    }

    std::vector<fs::path> recentFolders() const
    {
        std::vector<fs::path> folders;
        for (const auto& [when, folder] : app().mru_songs())
            folders.push_back(folder);
        return folders;
    }

    vyr::test::jack_server server;
    Application::app_root* root = nullptr;
    int terminated = 0;
    std::deque<int> answers;
    std::deque<std::string> chosen;
    std::vector<std::string> asked;
    std::vector<std::string> dialogs;
};

TEST_F(SongCommands, TheFileMenuHasItsNineEntriesAndTheFirstScreenIsANewSong)
{
    EXPECT_EQ(title(), "Brevant VYR2: New Song");
    EXPECT_TRUE(song().is_new());
    EXPECT_EQ(song().tracks.size(), 6u);
    struct Entry { std::string text, gesture; bool enabled; };
    const std::vector<Entry> expected { { "New", "<cmd>+n", true }, { "Open...", "<cmd>+o", true },
                                        { "Open recent", "", true }, { "--", "", true },
                                        { "Save", "<cmd>+s", true }, { "Save As...", "<cmd>+<shift>+s", true },
                                        { "--", "", true }, { "Import...", "", true },
                                        { "Export Selected...", "", true } };
    const auto menu = root->make_file_menu();
    EXPECT_EQ(menu.text, "File");
    ASSERT_EQ(menu.children.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(menu.children[i].text, expected[i].text) << i;
        EXPECT_EQ(menu.children[i].gesture, expected[i].gesture) << i;
        EXPECT_EQ(menu.children[i].enabled, expected[i].enabled) << i;
    }
    // The bar: the application menu, File, the song's menus, Window, Help.
    ASSERT_GE(root->menu_items.size(), 4u);
    EXPECT_EQ(root->menu_items[0].text, "Brevant VYR2");
    EXPECT_EQ(root->menu_items[1].text, "File");
    EXPECT_EQ(root->menu_items[root->menu_items.size() - 2].text, "Window");
    EXPECT_EQ(root->menu_items.back().text, "Help");
    std::vector<std::string> application;
    for (const auto& item : root->menu_items[0].children)
        application.push_back(item.text);
    EXPECT_EQ(application, (std::vector<std::string> { "About...", "--", "Check for updates...", "Preferences...", "--",
                                                        "Quit Brevant VYR2" }));
    // With no song the song entries are off.
    Application::app_root bare(stage(), nullptr);
    const auto off = bare.make_file_menu();
    for (const std::size_t i : { 4u, 5u, 7u, 8u })
        EXPECT_FALSE(off.children[i].enabled) << off.children[i].text;
}

TEST_F(SongCommands, AboutReplacesTheSongScreenUntilItsBackButtonAndTheSongStays)
{
    const kiv::node* main = root->children.front().get();
    EXPECT_EQ(main, root->current_view().get());
    root->about();
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(title(), "Brevant VYR2: About...");
    auto* about = dynamic_cast<kiv::constraint_layout_node*>(root->children.front().get());
    ASSERT_NE(about, nullptr);
    const auto background = kiv::detail::impl_of(stage()).clear_color;
    EXPECT_LT(background.luminosity(), kiv::color(0xff1d232au).luminosity() * 0.31);
    EXPECT_TRUE(root->make_file_menu().children[4].enabled) << "the song is still open";

    auto& back = dynamic_cast<kiv::text_button&>(*about->children.back());
    back.on_click();
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children.front().get(), main);
    EXPECT_EQ(title(), "Brevant VYR2: New Song");
    EXPECT_EQ(kiv::detail::impl_of(stage()).clear_color, background) << "kept until a song is made or opened";
}

TEST_F(SongCommands, EachCommandChangesTheSongTheTitleAndTheRecentList)
{
    // Save on a new song asks where, appends ".vyr" and names the window after the package.
    const auto songs = vyr::test::fresh_folder("songs");
    chosen.push_back((songs / "Tune").string());
    choose("Save");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "save: Save \"New Song\" / Save");
    const auto tune = songs / "Tune.vyr";
    EXPECT_TRUE(fs::is_regular_file(tune / "Tune project.vyr"));
    EXPECT_EQ(song().folder(), tune);
    EXPECT_EQ(title(), "Brevant VYR2: Tune");
    ASSERT_FALSE(recentFolders().empty());
    EXPECT_EQ(recentFolders().front(), tune);

    // Save on a saved song writes in place: no dialog, the title stays.
    edit();
    fs::remove(tune / "Tune project.vyr");
    choose("Save");
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(tune / "Tune project.vyr"));
    EXPECT_EQ(title(), "Brevant VYR2: Tune");

    // The title is the name as typed, less its last extension; the package gets ".vyr" after it.
    chosen.push_back((songs / "Take.2").string());
    choose("Save As...");
    EXPECT_EQ(song().folder(), songs / "Take.2.vyr");
    EXPECT_EQ(title(), "Brevant VYR2: Take");

    // A name that already ends in ".vyr" keeps it; the title follows the new package.
    chosen.push_back((songs / "Other.vyr").string());
    choose("Save As...");
    EXPECT_EQ(song().folder(), songs / "Other.vyr");
    EXPECT_EQ(title(), "Brevant VYR2: Other");
    EXPECT_EQ(recentFolders().front(), songs / "Other.vyr");

    // New replaces it by a new song; the recent list stays.
    choose("New");
    EXPECT_TRUE(song().is_new());
    EXPECT_EQ(title(), "Brevant VYR2: New Song");
    EXPECT_EQ(recentFolders().front(), songs / "Other.vyr");

    // Open takes the project file chosen inside a package; the song is named after its package.
    chosen.push_back((tune / "Tune project.vyr").string());
    choose("Open...");
    EXPECT_EQ(dialogs.back(), "open: Open Song / Open");
    EXPECT_EQ(song().folder(), tune);
    EXPECT_EQ(song().name(), "Tune");
    EXPECT_EQ(title(), "Brevant VYR2: Tune");
    EXPECT_EQ(recentFolders().front(), tune);
    EXPECT_TRUE(asked.empty()) << asked.front();

    // A recent song whose package has gone leaves the list and the open dialog comes instead.
    fs::rename(songs / "Other.vyr", songs / "Moved.vyr");
    const auto menu = root->make_file_menu();
    const auto& recent = menu.children[2].children;
    ASSERT_EQ(recent.size(), 5u); // Tune, Other, Take.2, a separator and Clear
    EXPECT_EQ(recent[1].text, "Other");
    const auto before = dialogs.size();
    recent[1].handler.invoke(kiv::event {});
    // A loaded machine may take longer than the menu's pause to run what it posted.
    vyr::test::run_main_loop_until([&] { return dialogs.size() > before; }, std::chrono::seconds(10));
    EXPECT_EQ(dialogs.size(), before + 1);
    EXPECT_EQ(recentFolders(), (std::vector<fs::path> { tune, songs / "Take.2.vyr" }));
    EXPECT_EQ(song().folder(), tune) << "the cancelled dialog keeps the song";

    // Clear empties the list; the rebuilt menu has the separator and Clear alone.
    const auto clear = root->make_file_menu().children[2].children.back();
    EXPECT_EQ(clear.text, "Clear");
    clear.handler.invoke(kiv::event {});
    EXPECT_TRUE(recentFolders().empty());
    const auto cleared = root->make_file_menu().children[2].children;
    ASSERT_EQ(cleared.size(), 2u);
    EXPECT_EQ(cleared[0].text, "--");
}

TEST_F(SongCommands, ASwitchRunsNoBlockWhileDetachedAndAFailedOpenKeepsTheSongPlaying)
{
    auto& engine = *app().engine();
    auto node = engine.graph.addNode(std::make_unique<probe_processor>());
    ASSERT_NE(node, nullptr);
    auto& probe = static_cast<probe_processor&>(*node->getProcessor());
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return probe.blocks.load() > 4; }));
    EXPECT_EQ(app().children().size(), 1u);
    EXPECT_EQ(&app().children().front().get(), static_cast<Application::Object*>(app().patchbay()));

    edit();
    ASSERT_FALSE(kiv::detail::impl_of(stage()).undo.undo_stack.empty());
    for (int i = 0; i < 3; ++i)
        root->new_song();
    EXPECT_EQ(probe.whileDetached.load(), 0);
    EXPECT_TRUE(kiv::detail::impl_of(stage()).undo.undo_stack.empty()) << "undo steps of the song that went are gone";
    EXPECT_TRUE(kiv::detail::impl_of(stage()).undo.redo_stack.empty());
    const int afterSwitch = probe.blocks.load();
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return probe.blocks.load() > afterSwitch + 4; }))
        << "the device plays the graph again";

    // A package that cannot be read: an alert, the same song, the device still playing.
    const auto* before = root->current_view().get();
    const auto broken = vyr::test::fresh_folder("songs") / "Broken.vyr";
    fs::create_directories(broken);
    root->open_song(broken);
    ASSERT_EQ(asked.size(), 1u);
    // An empty folder holds no song: the alert says why in its own words.
    EXPECT_EQ(asked[0].rfind("Unable to open the song: ", 0), 0u) << asked[0];
    EXPECT_EQ(root->current_view().get(), before);
    EXPECT_EQ(title(), "Brevant VYR2: New Song");
    const int afterFailure = probe.blocks.load();
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return probe.blocks.load() > afterFailure + 4; }));
    EXPECT_EQ(probe.whileDetached.load(), 0);
    engine.graph.removeNode(node->nodeID);
}

TEST_F(SongCommands, ASongNamedAtTheStartIsTheFirstSongWithNoNewSongBeforeIt)
{
    const auto package = savedSong("Tune");
    auto& window = static_cast<recording_window&>(*kiv::detail::impl_of(stage()).window);
    const auto start = [&] {
        // A root view with nothing open yet, as at the start of a run.
        root = static_cast<Application::app_root*>(
            stage().root(std::make_shared<Application::app_root>(stage(), nullptr)));
        window.titles.clear();
    };

    start();
    root->menu_screen_with(package);
    ASSERT_NE(root->current_view(), nullptr);
    EXPECT_FALSE(song().is_new());
    EXPECT_EQ(title(), "Brevant VYR2: Tune");
    for (const auto& given : window.titles)
        EXPECT_EQ(given, "Brevant VYR2: Tune") << "the window is the song's from the start: no new song came first";

    // A package that cannot be read: the alert, then the main screen's new song.
    start();
    const auto broken = vyr::test::fresh_folder("songs") / "Broken.vyr";
    fs::create_directories(broken);
    root->menu_screen_with(broken);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("Unable to open the song: ", 0), 0u) << asked[0];
    ASSERT_NE(root->current_view(), nullptr);
    EXPECT_TRUE(song().is_new());
    EXPECT_EQ(title(), "Brevant VYR2: New Song");
}

TEST_F(SongCommands, TheQuestionSavesLeavesOrKeepsTheSongForEveryCommand)
{
    const auto songs = vyr::test::fresh_folder("songs");
    const auto saved = savedSong("Saved");
    const auto other = savedSong("Other");
    ASSERT_TRUE(fs::is_directory(saved));
    const auto keptProject = songs / "kept project";
    fs::copy_file(Application::song_package::project_file(saved), keptProject);
    struct Case
    {
        const char* command; // New, Open, Quit, Close, Updates
        bool newSong;
        int answer;
        bool placed;    // Yes on a new song: the save dialog chooses a place (else it is cancelled)
        bool continues; // the command went on
        bool saves;     // the song was written into its package
    };
    const Case cases[] = {
        { "New", false, yes, false, true, true },       { "New", false, no, false, true, false },
        { "New", false, cancel, false, false, false },  { "New", true, yes, true, true, true },
        { "New", true, yes, false, false, false },      { "Open", false, no, false, true, false },
        { "Open", true, yes, true, true, true },        { "Open", false, cancel, false, false, false },
        { "Quit", false, yes, false, true, true },      { "Quit", false, no, false, true, false },
        { "Quit", false, cancel, false, false, false }, { "Quit", true, yes, false, false, false },
        { "Quit", true, yes, true, true, true },        { "Close", false, no, false, true, false },
        { "Close", true, yes, false, false, false },    { "Close", false, cancel, false, false, false },
        { "Updates", false, yes, false, true, true },   { "Updates", false, cancel, false, false, false },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string command = c.command;
        const std::string label = command + (c.newSong ? " new" : " saved") + " answer " + std::to_string(c.answer - yes)
                                  + (c.placed ? " placed" : "");
        // Each case starts from the saved song or a new one, changed.
        if (c.newSong)
            root->new_song();
        else
            root->open_song(saved);
        ASSERT_EQ(song().is_new(), c.newSong) << label;
        edit();
        const auto* view = root->current_view().get();
        const auto project = Application::song_package::project_file(saved);
        fs::remove(project);
        const auto place = fs::path(Application::song_package_path((songs / ("Placed" + std::to_string(++n))).string()));
        asked.clear();
        dialogs.clear();
        terminated = 0;
        answers = { c.answer };
        chosen.clear();
        if (command == "Open")
            chosen.push_back(Application::song_package::project_file(other).string());
        if (c.placed)
            chosen.push_back(place.string());

        if (command == "New")
            choose("New");
        else if (command == "Open")
            choose("Open...");
        else if (command == "Quit")
            EXPECT_EQ(root->quit(), c.answer != cancel) << label;
        else if (command == "Close")
        {
            EXPECT_FALSE(root->close_button()) << "the window never closes on its own: " << label;
            vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
        }
        else
            root->check_for_updates();

        // A loaded machine may take longer than the menu's pause to run what it posted.
        vyr::test::run_main_loop_until([&] { return !asked.empty(); }, std::chrono::seconds(10));
        ASSERT_FALSE(asked.empty()) << label;
        EXPECT_EQ(asked[0], "Song Changed: Song \"" + std::string(c.newSong ? "New Song" : "Saved")
                                + "\" has changed. Would you like to save it?")
            << label;
        if (c.newSong && c.answer == yes)
        {
            ASSERT_FALSE(dialogs.empty()) << label;
            // The button says what it does for the command that asked.
            const bool quits = command == "Quit" || command == "Close";
            EXPECT_EQ(dialogs.back(), std::string("save: Save \"New Song\" / ") + (quits ? "Save and Quit" : "Save"))
                << label;
        }
        if (command == "Quit" || command == "Close")
            EXPECT_EQ(terminated, c.continues ? 1 : 0) << label;
        else if (command == "Updates")
            EXPECT_EQ(asked.size(), c.continues ? 2u : 1u) << label;
        else
            EXPECT_EQ(root->current_view().get() != view, c.continues) << label;
        EXPECT_EQ(fs::exists(c.newSong ? Application::song_package::project_file(place) : project), c.saves) << label;
        if (!fs::exists(project))
            fs::copy_file(keptProject, project); // for the next case
    }
}

TEST_F(SongCommands, AnUnchangedSongGoesWithoutAQuestionAndChangesWithoutUndoStepsAreAsked)
{
    const auto saved = savedSong("Quiet");
    root->new_song();
    root->open_song(saved);
    asked.clear();
    EXPECT_TRUE(root->show_song_changed([] {}));
    EXPECT_TRUE(asked.empty()) << "a song just opened has not changed";
    // A change that records no undo step (the song's length) still counts.
    song().endBeats = song().endBeats.load() + 16.0;
    answers = { cancel };
    bool ran = false;
    EXPECT_FALSE(root->show_song_changed([&] { ran = true; }));
    EXPECT_FALSE(ran);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(fs::exists(Application::song_package::autosave_file(saved))) << "the question autosaved first";
    // Opening the package that is open changes nothing.
    const auto* view = root->current_view().get();
    root->open_song(saved);
    EXPECT_EQ(root->current_view().get(), view);
}

TEST_F(SongCommands, SaveAsAsksBeforeReplacingAPackageAndRefusesAFolderOfOtherFiles)
{
    const auto songs = vyr::test::fresh_folder("songs");
    const auto existing = savedSong("Keep");
    root->new_song();
    // The name typed without ".vyr" names an existing package: asked, and Cancel keeps it as it was.
    const auto before = Application::song_package::project_file(existing);
    const auto original = fs::last_write_time(before);
    answers = { no };
    chosen.push_back((existing.parent_path() / "Keep").string());
    asked.clear();
    choose("Save As...");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("Replace Song: \"Keep.vyr\" already exists", 0), 0u) << asked[0];
    EXPECT_TRUE(song().is_new());
    EXPECT_EQ(fs::last_write_time(before), original);
    // A folder that holds other things is refused with an alert; the song stays new.
    const auto other = songs / "Photos.vyr";
    fs::create_directories(other);
    std::ofstream((other / "holiday.jpg").string()) << "jpeg";
    chosen.push_back(other.string());
    asked.clear();
    choose("Save As...");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("Unable to save the song", 0), 0u) << asked[0];
    EXPECT_TRUE(song().is_new());
    EXPECT_EQ(title(), "Brevant VYR2: New Song");
}

TEST_F(SongCommands, AnAutosaveThatFailsIsToldOnceUntilOneSucceeds)
{
    const auto folder = savedSong("Guarded");
    const auto autosave = Application::song_package::autosave_file(folder);
    const auto block = [&] {
        fs::remove_all(autosave);
        fs::create_directories(autosave / "in the way"); // the autosave cannot take this name
    };
    const auto told = [&] {
        vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
        return std::count_if(asked.begin(), asked.end(), [](const std::string& question) {
            return question.rfind(std::string(Application::app_root::autosaveFailedTitle) + ": ", 0) == 0;
        });
    };
    asked.clear();
    block();
    EXPECT_FALSE(song().autosave());
    EXPECT_FALSE(song().autosave());
    EXPECT_EQ(told(), 1) << "told once, not at every autosave";
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked[0].find("autosave.xml"), std::string::npos) << asked[0];
    fs::remove_all(autosave);
    EXPECT_TRUE(song().autosave());
    block();
    EXPECT_FALSE(song().autosave());
    EXPECT_EQ(told(), 2) << "told again once it failed after working";
    fs::remove_all(autosave);
    choose("Save");
    block();
    EXPECT_FALSE(song().autosave());
    EXPECT_EQ(told(), 3) << "told again once it failed after a save";
    fs::remove_all(autosave);
}

} // namespace
