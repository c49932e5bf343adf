// Files dropped onto the song window, routed by the stage as a drop from the
// desktop arrives: audio files become tracks (one for all with Shift), and
// what is not a list of files is left to others.
#include "arrangement/modal_progress_overlay.h"
#include "ui_toolkit/stage_access.h"
#include "model/loop.h"
#include "tests/arrangement/lane_view_fixture.h"
#include "tests/arrangement/loops/loop_media.h"
#include "ui_toolkit/clipboard.h"
#include "ui_toolkit/event.h"

#include <boost/filesystem/operations.hpp>

namespace {

namespace fs = boost::filesystem;
using Audio::Track;

// On the lane area of a 1280 x 800 window.
constexpr kiv::tpoint<double> over_lanes { 600, 100 };

struct FileDrop : vyr::test::song_view_fixture
{
    FileDrop()
    {
        show({ { Track::audio, "Drums" } });
        kiv::detail::impl_of(stage()).update();
    }

    kiv::node* overlay() const
    {
        for (const auto& child : root->children)
            if (child->z_index() == event_surface::modal_progress_z)
                return child.get();
        return nullptr;
    }

    /// Runs frames until the import's overlay is gone.
    void finish_import()
    {
        ASSERT_TRUE(vyr::test::run_main_loop_until(
            [&] {
                kiv::detail::impl_of(stage()).update();
                return overlay() == nullptr;
            },
            std::chrono::seconds(60)))
            << "the overlay goes";
        vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
    }

    std::size_t loop_count(int lane_index)
    {
        Score::RegionSequence::Locker locker(lane(lane_index).track.regions);
        return locker.elements().size();
    }

    /// A drop of whatever the drag pasteboard holds, as the window routes one.
    bool drop(const kiv::pasteboard_content& content)
    {
        kiv::detail::impl_of(stage()).clipboard->set_drag(content);
        kiv::event e;
        e.type = kiv::event_type::drag_drop;
        e.phase = kiv::event_phase::changed;
        e.position = over_lanes;
        const bool taken = stage().route(e);
        kiv::detail::impl_of(stage()).clipboard->set_drag({});
        return taken;
    }

    fs::path folder = vyr::test::fresh_folder("drop");
};

TEST_F(FileDrop, AudioFilesBecomeATrackEachOrOneTrackWithShift)
{
    const auto a = vyr::test::click_track(folder / "kick loop.wav", 120, 1).string();
    const auto b = vyr::test::click_track(folder / "b.flac", 120, 2).string();

    ASSERT_TRUE(kiv::detail::impl_of(stage()).drop_files(over_lanes, { a, b }));
    EXPECT_NE(overlay(), nullptr) << "the import shows its progress";
    finish_import();
    ASSERT_EQ(surface().lanes().size(), 3u);
    EXPECT_EQ(loop_count(1), 1u);
    EXPECT_EQ(loop_count(2), 1u);
    // In the order of the drop: the first file's loop is one bar, the second's two.
    {
        Score::RegionSequence::Locker first(lane(1).track.regions), second(lane(2).track.regions);
        EXPECT_EQ(first.elements().front()->time().end, 4.0);
        EXPECT_EQ(second.elements().front()->time().end, 8.0);
    }

    ASSERT_TRUE(kiv::detail::impl_of(stage()).drop_files(over_lanes, { a, b }, kiv::modifier::shift));
    finish_import();
    ASSERT_EQ(surface().lanes().size(), 4u);
    EXPECT_EQ(loop_count(3), 2u) << "both loops on the one new track";
    EXPECT_TRUE(questions.empty()) << questions.front().text;
    expect_lists_agree();
}

TEST_F(FileDrop, WhatIsNotAListOfFilesIsLeftUnhandled)
{
    const struct
    {
        const char* what;
        kiv::pasteboard_content content;
    } cases[] = {
        { "text", { {}, std::nullopt, std::string("kick.wav"), std::nullopt } },
        { "a private payload", { {}, std::nullopt, std::nullopt, std::string(R"({"type":"plugin","data":{}})") } },
        { "files that are not an array",
          { {}, std::nullopt, std::nullopt, std::string(R"({"type":"file","data":"/tmp/kick.wav"})") } },
        { "files that are not texts", { {}, std::nullopt, std::nullopt, std::string(R"({"type":"file","data":[1,2]})") } },
        { "nothing", {} },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(drop(c.content)) << c.what;
        EXPECT_EQ(overlay(), nullptr) << c.what;
        EXPECT_EQ(surface().lanes().size(), 1u) << c.what;
    }
    EXPECT_TRUE(questions.empty());
}

TEST_F(FileDrop, AnEmptyListOfFilesIsTakenAndImportsNothing)
{
    const kiv::pasteboard_content no_files { {}, std::nullopt, std::nullopt, std::string(R"({"type":"file","data":[]})") };
    EXPECT_TRUE(drop(no_files));
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(surface().lanes().size(), 1u);
    EXPECT_TRUE(questions.empty());
}

} // namespace
