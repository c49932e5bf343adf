#pragma once
// A song view as the root view shows it, on a stage without a window and an
// engine without a device whose blocks the test runs.
#include "application/application.h"
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/surface_node.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"
#include "ui_toolkit/image_button.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vyr::test {

class song_view_test : public testing::Test
{
protected:
    song_view_test()
    {
        app().pimpl().initialize();
        root = stage().root(std::make_shared<kiv::node>(stage(), nullptr));
        Audio::Transport::defSampleRate.store(44100);
    }
    ~song_view_test() override
    {
        close();
        Application::Application::destroy();
    }

    static Application::Application& app() { return Application::Application::get(); }
    static kiv::stage& stage() { return *app().stage(); }

    std::unique_ptr<Application::Document> new_song()
    {
        return std::make_unique<Application::Document>(Application::Object::genRandomId(), "New Song", &app(),
                                                       engine.context, engine.patchbay);
    }

    /// Shows the song as the root view does: the view becomes a child, then init_ui.
    event_surface::arrangement_view& show(std::unique_ptr<Application::Document> song)
    {
        auto made = std::make_shared<event_surface::arrangement_view>(stage(), root, std::move(song));
        view = made.get();
        root->add_child_node(std::move(made));
        view->init_ui();
        return *view;
    }

    /// Drops the view, as the next song does.
    void close()
    {
        if (view != nullptr)
            root->remove_child(view);
        view = nullptr;
    }

    event_surface::surface_node& surface() const { return view->surface(); }
    Audio::Transport& transport() const { return *view->document().transport; }

    std::vector<std::string> lane_names() const
    {
        std::vector<std::string> names;
        for (auto* lane : view->surface().lanes())
            names.push_back(lane->track.name());
        return names;
    }

    Audio::Track& track(int lane) const { return view->surface().lanes().at(std::size_t(lane))->track; }

    /// The name of the newest undo step, empty without one.
    std::string newest_undo() const
    {
        const auto& stack = kiv::detail::impl_of(stage()).undo.undo_stack;
        return stack.empty() ? std::string() : stack.back().name;
    }

    /// The text the flash message shows now.
    std::string flashed() const
    {
        const auto* text = kiv::detail::impl_of(stage()).flash_text;
        return text != nullptr ? text->text_value : std::string();
    }

    offline_engine_root engine;
    kiv::node* root = nullptr;
    event_surface::arrangement_view* view = nullptr;
};

} // namespace vyr::test
