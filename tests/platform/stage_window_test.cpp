// The stage's real window under an X server: its size, the frame loop driven
// by the frame clock, resizing, what it shows, a fading flash message, the
// system clipboard, alerts and file choosers answered by a test hook and by
// Escape. Skipped without a display; ctest runs them under Xvfb.
#include "base/resources.h"
#include "platform/gtk_session.h"
#include "platform/native_dialogs.h"
#include "platform/stage_window.h"
#include "tests/support/environment.h"
#include "ui_toolkit/gl_renderer.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

using namespace kiv;
using vyr::test::run_main_loop_for;
using vyr::test::run_main_loop_until;

namespace {

std::unique_ptr<stage> resource_stage()
{
    const auto r = [](const char* f) { return qv::resource_folder() / f; };
    return std::make_unique<stage>(r("font_db.dat"), r("font_atlas.png"), r("image_atlas.json"), r("image_atlas.png"));
}

class StageWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr || !platform::open_display())
            GTEST_SKIP() << "no X display";
        saved_limit = settings::fps_limited;
        s = resource_stage();
        // A node that follows the window's size, as a root view's child does.
        root = &s->root(std::make_shared<node>(*s, nullptr))->add_child<node>();
        root->bounds([](node& n) {
            const auto size = n.stage_ptr->window_content_size();
            return trect<double> {0, 0, size.w, size.h};
        });
        kiv::detail::impl_of(*s).clear_color = color(0xff202020);
        s->show([this] { kiv::detail::impl_of(*s).window->set_title("stage window test"); });
        ASSERT_TRUE(run_main_loop_until([this] { return platform::frame_counts(*s).frames >= 2; }));
    }

    void TearDown() override
    {
        s.reset();
        settings::fps_limited = saved_limit;
        platform::set_dialog_shown_hook({});
    }

    /// The window's pixel at (x, y) of its content, as the X server has it.
    std::array<int, 3> pixel(int x, int y)
    {
        GtkWidget* window = static_cast<GtkWidget*>(platform::native_window(*s));
        GdkWindow* gdk = gtk_widget_get_window(gtk_bin_get_child(GTK_BIN(window)));
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk, x, y, 1, 1);
        if (shot == nullptr)
            return {-1, -1, -1};
        const guchar* p = gdk_pixbuf_get_pixels(shot);
        std::array<int, 3> rgb {p[0], p[1], p[2]};
        g_object_unref(shot);
        return rgb;
    }

    bool saved_limit = true;
    std::unique_ptr<stage> s;
    node* root = nullptr;
};

} // namespace

TEST_F(StageWindow, opens_at_1024_by_768_and_shows_its_nodes)
{
    EXPECT_EQ(s->window_content_size(), (tsize<double> {1024, 768}));
    EXPECT_EQ(kiv::detail::impl_of(*s).window->title(), "stage window test");
    ASSERT_NE(kiv::detail::impl_of(*s).gl_renderer, nullptr);
    EXPECT_EQ(root->bounds(), (trect<double> {0, 0, 1024, 768}));

    auto& box = root->add_child<node>();
    box.set_bounds({100, 100, 200, 100});
    box.fill_color = color(0xffd04010);
    const auto frames = platform::frame_counts(*s).frames;
    ASSERT_TRUE(run_main_loop_until([&] { return platform::frame_counts(*s).frames >= frames + 3; }));
    run_main_loop_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pixel(200, 150), (std::array<int, 3> {0xd0, 0x40, 0x10}));
    EXPECT_EQ(pixel(20, 20), (std::array<int, 3> {0x20, 0x20, 0x20}));
}

TEST_F(StageWindow, the_first_window_lies_within_the_work_area)
{
    // ctest runs this on a plain screen and on a 1600 x 1000 screen at GDK_SCALE=2
    // (800 x 500 points), where the window is scaled down to fit.
    GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
    if (monitor == nullptr)
        monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
    ASSERT_NE(monitor, nullptr);
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    auto* top = GTK_WINDOW(gtk_widget_get_toplevel(static_cast<GtkWidget*>(platform::content_view(*s))));
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(run_main_loop_until([&] {
        gtk_window_get_position(top, &x, &y);
        gtk_window_get_size(top, &w, &h);
        return x >= area.x && y >= area.y && x + w <= area.x + area.width && y + h <= area.y + area.height;
    })) << "window " << x << "," << y << " " << w << "x" << h << " in " << area.width << "x" << area.height;
    if (area.width >= 1024 && area.height >= 768)
        EXPECT_EQ((std::array<int, 2> {w, h}), (std::array<int, 2> {1024, 768}));
    else if (area.width == 800 && area.height == 500)
        EXPECT_EQ((std::array<int, 4> {x, y, w, h}), (std::array<int, 4> {67, 0, 666, 500}));
    else
        ADD_FAILURE() << "a screen this test does not know: " << area.width << "x" << area.height;
}

TEST_F(StageWindow, closing_asks_the_application_first)
{
    auto* window = static_cast<GtkWidget*>(platform::native_window(*s));
    int asked = 0;
    kiv::detail::impl_of(*s).close_requested = [&] {
        ++asked;
        return false;
    };
    gtk_window_close(GTK_WINDOW(window));
    run_main_loop_for(std::chrono::milliseconds(100));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(gtk_widget_get_visible(window)) << "a cancelled quit keeps the window open";
    kiv::detail::impl_of(*s).close_requested = [] { return true; };
    gtk_window_close(GTK_WINDOW(window));
    run_main_loop_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(gtk_widget_get_visible(window));
}

TEST_F(StageWindow, the_window_and_its_frame_loop_go_with_the_stage)
{
    const auto open_windows = [] {
        int n = 0;
        GList* all = gtk_window_list_toplevels();
        for (GList* w = all; w != nullptr; w = w->next)
            if (const char* title = gtk_window_get_title(GTK_WINDOW(w->data)))
                n += std::string(title) == "stage window test" ? 1 : 0;
        g_list_free(all);
        return n;
    };
    EXPECT_EQ(open_windows(), 1);
    s.reset();
    // A tick or a draw that reached the destroyed stage would fail here (and under the sanitizers).
    run_main_loop_for(std::chrono::milliseconds(200));
    EXPECT_EQ(open_windows(), 0);
}

TEST_F(StageWindow, draws_once_per_refresh_or_every_second_one_when_limited)
{
    const auto measure = [&](bool limited) {
        settings::fps_limited = limited;
        const auto before = platform::frame_counts(*s);
        run_main_loop_for(std::chrono::milliseconds(1000));
        const auto after = platform::frame_counts(*s);
        return std::pair<double, double> {double(after.ticks - before.ticks), double(after.frames - before.frames)};
    };
    const auto [ticks, frames] = measure(false);
    EXPECT_GT(ticks, 30) << "the frame clock ticks at the refresh rate";
    EXPECT_NEAR(frames / ticks, 1.0, 0.1);
    const auto [limited_ticks, limited_frames] = measure(true);
    EXPECT_NEAR(limited_frames / limited_ticks, 0.5, 0.1);
    EXPECT_GT(kiv::detail::impl_of(*s).gl_renderer->fps(), 10.0);
}

TEST_F(StageWindow, a_resize_reaches_the_layout)
{
    int signals = 0;
    const boost::signals2::scoped_connection counting = s->resize_signal.connect([&] { ++signals; });
    platform::resize_content(*s, 800, 600);
    ASSERT_TRUE(run_main_loop_until([&] { return s->window_content_size() == tsize<double> {800, 600}; }));
    EXPECT_GE(signals, 1);
    EXPECT_EQ(root->bounds(), (trect<double> {0, 0, 800, 600}));
    EXPECT_EQ(kiv::detail::impl_of(*s).gl_renderer->view_size(), (tsize<double> {800, 600}));
    platform::resize_content(*s, 300, 200);
    run_main_loop_for(std::chrono::milliseconds(300));
    EXPECT_GE(s->window_content_size().w, 640) << "the window keeps its minimum size";
}

TEST_F(StageWindow, the_frame_goes_where_it_is_set_counted_upwards_from_the_screens_bottom)
{
    auto& window = *kiv::detail::impl_of(*s).window;
    const auto screen = window.screen_size();
    ASSERT_GT(screen.w, 0);
    const trect<double> wanted {120, screen.h - 700, 800, 600}; // the top edge 100 points down
    window.set_frame(wanted);
    EXPECT_TRUE(run_main_loop_until([&] { return window.frame() == wanted; })) << window.frame().x << ","
                                                                              << window.frame().y << ","
                                                                              << window.frame().w << ","
                                                                              << window.frame().h;
    EXPECT_FALSE(window.minimized());
}

TEST_F(StageWindow, a_flash_message_fades_away)
{
    settings::fps_limited = false;
    s->flash_message("Hello", colors::white);
    ASSERT_TRUE(run_main_loop_until([&] { return kiv::detail::impl_of(*s).flash_state == 1; }, std::chrono::seconds(3)));
    run_main_loop_for(std::chrono::milliseconds(100));
    // The box is black at alpha 179 over the dark background: darker than it.
    const auto b = kiv::detail::impl_of(*s).flash_text->bounds();
    const auto inside = pixel(int(b.x + 5), int(b.y + 5));
    EXPECT_LT(inside[0], 0x20);
    ASSERT_TRUE(run_main_loop_until([&] { return kiv::detail::impl_of(*s).flash_state == 3; }, std::chrono::seconds(4)));
    EXPECT_EQ(kiv::detail::impl_of(*s).flash_text, nullptr);
}

TEST_F(StageWindow, the_system_clipboard_round_trips_payloads_and_text)
{
    s->clipboard_contents("plugin", {{"name", "Délai"}, {"kpl_ix", 3}});
    auto [type, data] = kiv::detail::impl_of(*s).clipboard_contents(clipboard_type::general);
    EXPECT_EQ(type, "plugin");
    EXPECT_EQ(data.at("name"), "Délai");

    GtkClipboard* board = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    GtkSelectionData* raw = gtk_clipboard_wait_for_contents(board, gdk_atom_intern("qv-json", FALSE));
    ASSERT_NE(raw, nullptr);
    gint length = 0;
    const auto* bytes = gtk_selection_data_get_data_with_length(raw, &length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), std::size_t(length)),
              R"({"data":{"kpl_ix":3,"name":"Délai"},"type":"plugin"})");
    gtk_selection_data_free(raw);
    EXPECT_FALSE(gtk_clipboard_wait_is_text_available(board)) << "an envelope alone offers no text";

    s->clipboard_contents("system_string", "abc");
    std::tie(type, data) = kiv::detail::impl_of(*s).clipboard_contents(clipboard_type::general);
    EXPECT_EQ(type, "string");
    EXPECT_EQ(data, "abc");

    // Text another program copied replaces the payload.
    gtk_clipboard_set_text(board, "from elsewhere", -1);
    std::tie(type, data) = kiv::detail::impl_of(*s).clipboard_contents(clipboard_type::general);
    EXPECT_EQ(type, "string");
    EXPECT_EQ(data, "from elsewhere");
}

TEST_F(StageWindow, alerts_answer_with_the_pressed_button_and_escape_cancels)
{
    int answered = 0;
    platform::set_dialog_shown_hook([](void* dialog) { gtk_dialog_response(GTK_DIALOG(dialog), 1001); });
    s->show_alert("Save changes?", "The song has changed.", alert_style::warning, {"Yes", "No", "Cancel"},
                  [&](alert_button b) { answered = b; });
    EXPECT_EQ(answered, 1001);

    // Escape runs the dialog's key binding for it, as a key press does.
    platform::set_dialog_shown_hook([](void* dialog) { gtk_bindings_activate(G_OBJECT(dialog), GDK_KEY_Escape, GdkModifierType(0)); });
    s->show_alert("Save changes?", "", alert_style::warning, {"Yes", "No", "Cancel"},
                  [&](alert_button b) { answered = b; });
    EXPECT_EQ(answered, 1002) << "Escape is the last button, never Yes";

    platform::set_dialog_shown_hook([](void* dialog) { gtk_dialog_response(GTK_DIALOG(dialog), 1000); });
    EXPECT_THROW(s->show_alert("t", "x", alert_style::critical, {"OK"}, {}), std::bad_function_call);
}

TEST_F(StageWindow, file_choosers_hand_back_paths_or_cancel)
{
    const auto folder = vyr::test::fresh_folder("chooser");
    for (const char* name : {"kick.wav", "snare.WAV", "groove.mid", "notes.txt"})
        std::ofstream((folder / name).string()) << "x";

    // The hook selects the files once the folder has loaded and presses the confirm button.
    static std::string chosen_folder;
    chosen_folder = folder.string();
    platform::set_dialog_shown_hook([](void* chooser) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), chosen_folder.c_str());
        g_timeout_add(100, +[](gpointer c) -> gboolean {
            // The sounds match "wav" in any letter case and the ".mid" file "midi"; the text file matches nothing.
            // The folder lists itself in the background: select until three files are there to take.
            gtk_file_chooser_select_all(GTK_FILE_CHOOSER(c));
            GSList* selected = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(c));
            const guint count = g_slist_length(selected);
            g_slist_free_full(selected, g_object_unref);
            if (count < 3)
                return G_SOURCE_CONTINUE;
            gtk_native_dialog_hide(GTK_NATIVE_DIALOG(c));
            g_signal_emit_by_name(c, "response", GTK_RESPONSE_ACCEPT);
            return G_SOURCE_REMOVE;
        }, chooser);
    });
    std::vector<std::string> files;
    bool single_called = false, cancelled = false;
    {
        file_dialog_builder open(*s, 1);
        open.message = "Import Loops";
        open.prompt = "Import";
        open.allows_multiple_selection = true;
        open.allowed_file_types = {"wav", "midi"};
        open.on_files = [&](std::vector<std::string> paths) { files = std::move(paths); };
        open.on_file = [&](std::string) { single_called = true; };
        open.show();
    }
    ASSERT_TRUE(run_main_loop_until([&] { return !files.empty(); }));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string> {(folder / "groove.mid").string(), (folder / "kick.wav").string(),
                                                (folder / "snare.WAV").string()}));
    EXPECT_FALSE(single_called);

    // Escape (the dialog's delete response) cancels.
    platform::set_dialog_shown_hook([](void* chooser) {
        g_timeout_add(100, +[](gpointer c) -> gboolean {
            gtk_native_dialog_hide(GTK_NATIVE_DIALOG(c));
            g_signal_emit_by_name(c, "response", GTK_RESPONSE_DELETE_EVENT);
            return G_SOURCE_REMOVE;
        }, chooser);
    });
    {
        file_dialog_builder save(*s, 0);
        save.name_field_value = "mix.wav";
        save.on_file = [&](std::string) { single_called = true; };
        save.on_cancel = [&] { cancelled = true; };
        save.show();
    }
    ASSERT_TRUE(run_main_loop_until([&] { return cancelled; }));
    EXPECT_FALSE(single_called);
}

// A song package is a folder that the open panel treats as one item: entering
// it, as a double click or a typed path does, chooses the package; the project
// file inside it can still be picked, and other folders are places as ever.
TEST_F(StageWindow, an_open_chooser_takes_an_entered_package_as_the_item)
{
    const auto songs = vyr::test::fresh_folder("packages");
    const auto package = songs / "Tune.VYR";
    boost::filesystem::create_directories(package / "audio");
    std::ofstream((package / "Tune project.vyr").string()) << "x";

    static std::string entered, project;
    project = (package / "Tune project.vyr").string();
    std::vector<std::string> chosen;
    const auto open = [&](const std::string& folder, std::function<void(void*)> hook, std::string start = {}) {
        entered = folder;
        chosen.clear();
        bool cancelled = false;
        platform::set_dialog_shown_hook(std::move(hook));
        file_dialog_builder dialog(*s, 1);
        dialog.message = "Open Song";
        dialog.allowed_file_types = {"vyr"};
        dialog.package_types = {"vyr"};
        dialog.start_folder = start;
        dialog.on_file = [&](std::string path) { chosen.push_back(std::move(path)); };
        dialog.on_cancel = [&] { cancelled = true; };
        dialog.show();
        EXPECT_TRUE(run_main_loop_until([&] { return !chosen.empty() || cancelled; }));
    };

    // Entering the package chooses it.
    open(package.string(), [](void* chooser) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), entered.c_str());
    });
    EXPECT_EQ(chosen, (std::vector<std::string> {package.string()}));

    // Entering a plain folder chooses nothing: the chooser stays until cancelled.
    open(songs.string(), [](void* chooser) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), entered.c_str());
        g_timeout_add(500, +[](gpointer c) -> gboolean {
            gtk_native_dialog_hide(GTK_NATIVE_DIALOG(c));
            g_signal_emit_by_name(c, "response", GTK_RESPONSE_CANCEL);
            return G_SOURCE_REMOVE;
        }, chooser);
    });
    EXPECT_TRUE(chosen.empty());

    // A chooser that starts inside the package (as a typed path to the
    // project file takes it there) takes the project file picked in it.
    open("", [](void* chooser) {
        g_timeout_add(100, +[](gpointer c) -> gboolean {
            // The folder lists itself in the background: select until the file is there to take.
            gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(c), project.c_str());
            gchar* selected = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(c));
            const bool taken = selected != nullptr && project == selected;
            g_free(selected);
            if (!taken)
                return G_SOURCE_CONTINUE;
            gtk_native_dialog_hide(GTK_NATIVE_DIALOG(c));
            g_signal_emit_by_name(c, "response", GTK_RESPONSE_ACCEPT);
            return G_SOURCE_REMOVE;
        }, chooser);
    }, package.string());
    EXPECT_EQ(chosen, (std::vector<std::string> {project}));
}

TEST(PackageFolders, AreNamedByTheirExtensionInAnyCase)
{
    const struct
    {
        const char* folder;
        bool package;
    } cases[] = {
        {"/songs/Tune.vyr", true}, {"/songs/Tune.VYR/", true}, {"Tune.Vyr", true},
        {"/songs/Tune.vyr/audio", false}, {"/songs/.vyr", false}, {"/songs/Tunevyr", false}, {"/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::is_package_folder(c.folder, {"wav", "vyr"}), c.package) << c.folder;
}

// The answer of a chooser reaches the caller once the response that closed
// it has returned: the rest of that event is delivered to a chooser that is
// still whole.
TEST_F(StageWindow, a_chooser_answers_after_its_response_has_returned)
{
    static bool answered = false;
    static bool answered_inside = true;
    answered = false;
    platform::set_dialog_shown_hook([](void* chooser) {
        g_timeout_add(100, +[](gpointer c) -> gboolean {
            gtk_native_dialog_hide(GTK_NATIVE_DIALOG(c));
            g_signal_emit_by_name(c, "response", GTK_RESPONSE_CANCEL);
            answered_inside = answered;
            return G_SOURCE_REMOVE;
        }, chooser);
    });
    file_dialog_builder dialog(*s, 1);
    dialog.on_cancel = [] { answered = true; };
    dialog.show();
    ASSERT_TRUE(run_main_loop_until([] { return answered; }));
    EXPECT_FALSE(answered_inside);
}

// Ctrl+L focuses the location field before it has a window: the release of
// those keys, when it comes before the next layout, is dropped without GTK's
// critical warning.
TEST_F(StageWindow, a_key_that_reaches_the_choosers_location_field_before_it_has_a_window_is_dropped_quietly)
{
    static int criticals = 0;
    static bool focus_had_window = true;
    criticals = 0;
    const auto handler = g_log_set_handler("Gtk", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL),
                                           +[](const gchar*, GLogLevelFlags, const gchar*, gpointer) { ++criticals; },
                                           nullptr);
    platform::set_dialog_shown_hook([](void* chooser) {
        // The native chooser's dialog, and the dialog's chooser widget.
        const auto delegate = [](void* object) {
            return static_cast<GObject*>(
                g_object_get_qdata(G_OBJECT(object), g_quark_from_static_string("gtk-file-chooser-delegate")));
        };
        GObject* dialog = delegate(chooser);
        ASSERT_TRUE(dialog != nullptr && GTK_IS_WINDOW(dialog));
        g_signal_emit_by_name(delegate(dialog), "location-popup", "");
        GtkWidget* field = gtk_window_get_focus(GTK_WINDOW(dialog));
        focus_had_window = field != nullptr && gtk_widget_get_realized(field);
        for (const auto type : {GDK_KEY_PRESS, GDK_KEY_RELEASE})
        {
            GdkEvent* key = gdk_event_new(type);
            key->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(dialog))));
            key->key.keyval = GDK_KEY_Control_L;
            key->key.time = GDK_CURRENT_TIME;
            gdk_event_set_device(key, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
            gtk_main_do_event(key);
            gdk_event_free(key);
        }
        gtk_native_dialog_hide(GTK_NATIVE_DIALOG(chooser));
        g_signal_emit_by_name(chooser, "response", GTK_RESPONSE_CANCEL);
    });
    bool cancelled = false;
    file_dialog_builder dialog(*s, 1);
    dialog.on_cancel = [&] { cancelled = true; };
    dialog.show();
    ASSERT_TRUE(run_main_loop_until([&] { return cancelled; }));
    g_log_remove_handler("Gtk", handler);
    EXPECT_FALSE(focus_had_window) << "the field had its window already: the case shows nothing";
    EXPECT_EQ(criticals, 0);
}

TEST_F(StageWindow, a_file_dragged_from_another_program_reaches_the_node_under_it_with_the_keys_held)
{
    if (g_find_program_in_path("xdotool") == nullptr)
        GTEST_SKIP() << "no xdotool";
    // The window's content starts at (128, 128) on the 1280 x 1024 test screen.
    auto& lane = root->add_child<node>();
    lane.set_bounds({300, 250, 300, 200});
    std::vector<std::string> dropped;
    std::uint32_t modifiers = 0;
    std::vector<event_type> steps;
    lane.drag_enter = [&](const event& e) {
        steps.push_back(e.type);
        e.handled = true;
    };
    lane.drag_move = [&](const event& e) { steps.push_back(e.type); };
    lane.drag_exit = [&](const event& e) { steps.push_back(e.type); };
    lane.drag_drop = [&](const event& e) {
        steps.push_back(e.type);
        dropped = kiv::detail::impl_of(*s).clipboard_contents(clipboard_type::drag).second.get<std::vector<std::string>>();
        modifiers = e.modifiers;
        e.handled = true;
    };
    const auto folder = vyr::test::fresh_folder("drop");
    const auto kick = (folder / "kick drum.wav").string();
    const auto snare = (folder / "snare.wav").string();
    std::ofstream(kick) << "x";
    std::ofstream(snare) << "x";

    // Shift held from the middle of the drag: a file manager then offers only a move.
    for (const bool shift : {false, true})
    {
        SCOPED_TRACE(shift ? "with Shift" : "without keys");
        dropped.clear();
        steps.clear();
        GPid source = 0;
        const char* source_argv[] = {VYR_DRAG_SOURCE, kick.c_str(), snare.c_str(), nullptr};
        ASSERT_TRUE(g_spawn_async(nullptr, const_cast<gchar**>(source_argv), nullptr, G_SPAWN_DEFAULT, nullptr,
                                  nullptr, &source, nullptr));
        // XDND needs intermediate motion and pauses.
        const std::string script =
            std::string("xdotool search --sync --name '^vyr drag source$' >/dev/null; sleep 0.5; "
                        "xdotool mousemove 50 50 sleep 0.3 mousedown 1 sleep 0.3 mousemove 60 60 sleep 0.2 ")
            + (shift ? "keydown shift sleep 0.2 " : "")
            + "mousemove 200 200 sleep 0.2 mousemove 500 450 sleep 0.2 mousemove 510 460 sleep 0.3 mouseup 1"
            + (shift ? " sleep 0.3 keyup shift" : "");
        const char* drive[] = {"sh", "-c", script.c_str(), nullptr};
        GPid driver = 0;
        ASSERT_TRUE(g_spawn_async(nullptr, const_cast<gchar**>(drive), nullptr,
                                  GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr,
                                  &driver, nullptr));
        const bool arrived = run_main_loop_until([&] { return !dropped.empty(); }, std::chrono::seconds(15));
        kill(source, SIGTERM);
        g_spawn_close_pid(source);
        // The driver's last key-up must come before the next round.
        if (!arrived)
            kill(driver, SIGTERM);
        int status = 0;
        waitpid(driver, &status, 0);
        g_spawn_close_pid(driver);
        ASSERT_TRUE(arrived);
        EXPECT_EQ(dropped, (std::vector<std::string> {kick, snare}));
        EXPECT_EQ((modifiers & kiv::modifier::shift) != 0, shift);
        // Entered once, then moved over, and dropped without a leave in between.
        ASSERT_GE(steps.size(), 2u);
        EXPECT_EQ(steps.front(), event_type::drag_enter);
        EXPECT_EQ(steps.back(), event_type::drag_drop);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), event_type::drag_enter), 1);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), event_type::drag_exit), 0);
    }
}
