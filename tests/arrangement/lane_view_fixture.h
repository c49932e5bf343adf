#pragma once
// A song view on the application's stage without a window and an engine
// without a device, made from tracks the test names; the lanes' names and
// the three lists (song tracks, lanes, panels) read back for checks.
#include "application/application.h"
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/track_panel.h"
#include "arrangement/surface/surface_node.h"
#include "arrangement/user_questions.h"
#include "audio/track.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vyr::test {

struct song_view_fixture : testing::Test
{
    song_view_fixture()
    {
        app().pimpl().initialize();
        root = stage().root(std::make_shared<kiv::node>(stage(), nullptr));
        // A content area, so that frames run their updates.
        kiv::detail::impl_of(stage()).content_resized({ 1280, 800 });
        event_surface::set_user_answerer([this](const std::string& title, const std::string& text,
                                                const std::vector<std::string>& buttons) {
            questions.push_back({ title, text, buttons });
            return answer;
        });
    }
    ~song_view_fixture() override
    {
        event_surface::set_user_answerer({});
        if (view != nullptr)
            root->remove_child(view);
        Application::Application::destroy();
    }

    static Application::Application& app() { return Application::Application::get(); }
    static kiv::stage& stage() { return *app().stage(); }

    /// Shows a song of these tracks (not a new song: no default tracks are added).
    event_surface::arrangement_view& show(const std::vector<std::pair<Audio::Track::Type, std::string>>& tracks)
    {
        auto song = std::make_unique<Application::Document>(Application::Object::genRandomId(), "Song", &app(),
                                                            engine.context, engine.patchbay);
        for (const auto& [type, name] : tracks)
            song->create_track(type).setName(name);
        song->set_folder(fresh_folder("song") / "Song.vyr");
        auto made = std::make_shared<event_surface::arrangement_view>(stage(), root, std::move(song));
        view = made.get();
        root->add_child_node(std::move(made));
        view->init_ui();
        return *view;
    }

    event_surface::surface_node& surface() const { return view->surface(); }
    event_surface::track_node& lane(int i) const { return *surface().lanes().at(std::size_t(i)); }

    /// The lanes' track names joined, one letter per lane for one-letter names.
    std::string lane_names() const
    {
        std::string names;
        for (auto* l : surface().lanes())
            names += l->track.name();
        return names;
    }

    /// Lane i shows track i of the song and owns panel i.
    void expect_lists_agree() const
    {
        const auto& lanes = surface().lanes();
        auto& song = view->document();
        ASSERT_EQ(lanes.size(), song.tracks.size());
        ASSERT_EQ(view->panel_column().children.size(), lanes.size());
        for (std::size_t i = 0; i < lanes.size(); ++i)
        {
            EXPECT_EQ(&lanes[i]->track, &song.tracks[i]) << i;
            auto* panel = dynamic_cast<event_surface::track_panel*>(view->panel_column().children[i].get());
            ASSERT_NE(panel, nullptr) << i;
            EXPECT_EQ(&panel->lane, lanes[i]) << i;
        }
    }

    struct question
    {
        std::string title;
        std::string text;
        std::vector<std::string> buttons;
    };
    std::vector<question> questions;
    /// The button index every question is answered with.
    int answer = 0;

    offline_engine_root engine;
    kiv::node* root = nullptr;
    event_surface::arrangement_view* view = nullptr;
};

} // namespace vyr::test
