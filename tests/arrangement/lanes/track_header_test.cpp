// The track header and the lane's toggles on a song view: layout, buttons
// by track type, the glow on hover, name editing, the tint, and the
// toggles' undo steps.
#include "arrangement/lanes/track_leader.h"
#include "ui_toolkit/stage_access.h"
#include "arrangement/lanes/track_leader_look.h"
#include "arrangement/lanes/track_power.h"
#include "audio/channel.h"
#include "audio/channel_strip_processor.h"
#include "audio/insert.h"
#include "model/loop.h"
#include "tests/arrangement/lane_view_fixture.h"
#include "ui_toolkit/image_button.h"
#include "ui_toolkit/image_node.h"
#include "ui_toolkit/text_node.h"

namespace {

using Audio::Track;

struct TrackHeader : vyr::test::song_view_fixture
{
    TrackHeader()
    {
        show({ { Track::audio, "Bass" }, { Track::instrument, "Keys" }, { Track::command, "Cues" }, { Track::control, "Knobs" } });
        view->document().attached.store(true);
    }
    event_surface::track_leader& header(int i) { return lane(i).leader(); }
    /// Names of the undo steps recorded, oldest first.
    std::vector<std::string> steps() const
    {
        std::vector<std::string> names;
        for (const auto& entry : kiv::detail::impl_of(stage()).undo.undo_stack)
            if (entry.id > 0)
                names.push_back(entry.name);
        return names;
    }
    static kiv::trect<double> image_rect(kiv::node& button) { return button.children.front()->bounds(); }
};

TEST_F(TrackHeader, ChildrenSitWhereTheLayoutPutsThem)
{
    kiv::detail::impl_of(stage()).update();
    auto& h = header(0);
    const auto shown = lane(0).local_to_global(h.stored_bounds);
    EXPECT_NEAR(shown.x, 0, 1e-9);
    EXPECT_NEAR(shown.w, 245, 1e-9);
    const kiv::trect<double> window { 0, lane(0).local_to_global(kiv::tpoint<double> { 0, 0 }).y, 245, shown.h };
    const auto expected = event_surface::layout_track_leader(window.x, window.y, window.w);
    EXPECT_EQ(h.type_icon->bounds(), (kiv::trect<double> { window.x + 10, window.y + 12, 21, 20 }));
    EXPECT_EQ(h.name_label->bounds(), (kiv::trect<double> { window.x + 31, window.y + 10, 132, 20 }));
    kiv::node* buttons[] = { h.power_button, h.solo_button, h.audition_button, h.options_button };
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(image_rect(*buttons[k]), (kiv::trect<double> { window.x + 168 + 18 * k, window.y + 13, 13, 13 })) << k;
        EXPECT_EQ(buttons[k]->bounds(), expected.button_hits[std::size_t(k)]) << k;
    }
    // The hovered lane's header is raised above the others.
    const int hovered = surface().hover_lane();
    for (int i : { 0, 1 })
        EXPECT_EQ(header(i).z_index(), i == hovered ? 1100 : 1000) << i;
}

TEST_F(TrackHeader, CommandAndControlHeadersHaveNoToggles)
{
    kiv::detail::impl_of(stage()).update();
    for (int i : { 2, 3 })
    {
        auto& h = header(i);
        for (kiv::node* toggle : std::initializer_list<kiv::node*> { h.power_button, h.solo_button, h.audition_button })
            EXPECT_FALSE(toggle->visible || toggle->interactive_flag) << i;
        EXPECT_FALSE(h.hover_audition_on_image->visible || h.hover_audition_off_image->visible) << i;
        EXPECT_TRUE(h.options_button->visible);
        auto items = h.options_menu();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].text, "Duplicate Track");
        EXPECT_EQ(items[1].text, "Delete Track");
    }
    for (int i : { 0, 1 })
    {
        auto& h = header(i);
        EXPECT_TRUE(h.power_button->visible) << i;
        EXPECT_TRUE(h.solo_button->visible) << i;
        // With hover auditioning on, an indicator stands where the audition toggle was.
        const bool hover = lane(i).track.hoverAudition;
        EXPECT_EQ(h.audition_button->visible, !hover) << i;
        EXPECT_EQ(h.hover_audition_on_image->visible || h.hover_audition_off_image->visible, hover) << i;
        if (hover)
            EXPECT_EQ(h.hover_audition_off_image->bounds(), h.audition_button->children.front()->bounds());
    }
}

TEST_F(TrackHeader, TheMenuOffersLockOrUnlockAndHoverAuditioning)
{
    auto& bass = lane(0).track;
    auto text = [&](int k) { return header(0).options_menu().at(std::size_t(k)).text; };
    EXPECT_EQ(text(0), "Hover Auditioning");
    EXPECT_EQ(text(1), "Unlock Performances") << "no record loop: all locked";
    auto region = Score::Region::make_region(&bass.regions, { 0, 4 }, Score::Region::RecordLoop, "", 0, true, false, true, 0);
    {
        Score::RegionSequence::Locker locker(bass.regions);
        locker.push_back(region);
    }
    EXPECT_EQ(text(1), "Lock Performances");
    header(0).options_menu().at(1).handler.invoke(kiv::event {});
    EXPECT_TRUE(std::static_pointer_cast<Score::Loop>(region)->locked.load());
    EXPECT_EQ(steps().back(), "Lock/Seal Track \"Bass\"");
    EXPECT_EQ(text(1), "Unlock Performances");

    auto items = header(0).options_menu();
    EXPECT_TRUE(items[0].enabled);
    EXPECT_FALSE(items[0].checked);
    items[0].handler.invoke(kiv::event {});
    EXPECT_TRUE(bass.hoverAudition);
    EXPECT_TRUE(header(0).options_menu()[0].checked);
    EXPECT_FALSE(header(0).audition_button->visible);
}

TEST_F(TrackHeader, HoverMakesThePoweredHeaderGlowAndLeavingDimsItInThreeFrames)
{
    surface().hover_lane(1);
    for (int i = 0; i < 3; ++i)
        kiv::detail::impl_of(stage()).update();
    EXPECT_GT(header(1).glow_level, 0.0f);
    EXPECT_EQ(header(0).glow_level, 0.0f);
    header(1).glow_level = 20.0f;
    surface().hover_lane(0);
    const float falling[] = { 0.8f, 0.032f, 0.0f };
    for (float expected : falling)
    {
        kiv::detail::impl_of(stage()).update();
        EXPECT_FLOAT_EQ(header(1).glow_level, expected);
    }
    EXPECT_TRUE(header(0).glow);
}

TEST_F(TrackHeader, AnUnpoweredHeaderEasesTowardsTheDimmedColour)
{
    auto& h = header(0);
    ASSERT_TRUE(event_surface::set_track_power(lane(0).track, false));
    for (int i = 0; i < 400; ++i)
        kiv::detail::impl_of(stage()).update();
    const kiv::color own(lane(0).track.color.load());
    EXPECT_NEAR(h.shown_saturation, 0.8 * own.saturation(), 1e-3);
    EXPECT_NEAR(h.shown_value, 0.6 * own.value(), 1e-3);
    EXPECT_FALSE(h.glow);
    EXPECT_FALSE(h.power_button->active());
}

TEST_F(TrackHeader, AnEmptyNameIsRefusedAndARenameIsOneUndoStep)
{
    auto& label = *header(0).name_label;
    const auto before = steps().size();
    label.text("", true);
    EXPECT_EQ(label.text_value, "Bass");
    EXPECT_EQ(steps().size(), before);

    label.text("Sub", true);
    EXPECT_EQ(lane(0).track.name(), "Sub");
    EXPECT_TRUE(lane(0).track.manualName);
    ASSERT_EQ(steps().size(), before + 1);
    EXPECT_EQ(steps().back(), "change track name");
    kiv::detail::impl_of(stage()).undo.undo();
    EXPECT_EQ(lane(0).track.name(), "Bass");
    EXPECT_FALSE(lane(0).track.manualName);
    EXPECT_EQ(label.text_value, "Bass");

    // A rename from elsewhere reaches the label.
    lane(0).track.setName("Low");
    EXPECT_EQ(label.text_value, "Low");
}

TEST_F(TrackHeader, TheImagesTakeTheTintOfTheNewHue)
{
    auto& h = header(0);
    lane(0).track.color.store(event_surface::hsb(0.6, 0.9, 0.8, 255).argb());
    lane(0).on_color_changed();
    const auto tint = event_surface::header_tint(kiv::color(lane(0).track.color.load()).hue());
    for (kiv::node* n : { h.power_button->children[0].get(), h.solo_button->children[3].get(),
                          h.options_button->children[1].get(), static_cast<kiv::node*>(h.type_icon),
                          static_cast<kiv::node*>(h.hover_audition_on_image) })
    {
        const auto& picture = dynamic_cast<kiv::image_node&>(*n).picture();
        ASSERT_TRUE(std::holds_alternative<kiv::named_image_t>(picture));
        EXPECT_EQ(std::get<kiv::named_image_t>(picture).color, tint);
    }
}

TEST_F(TrackHeader, TogglesRecordTheirStepsAndUndoThem)
{
    lane(0).toggle_solo();
    EXPECT_TRUE(lane(0).track.solo.load());
    EXPECT_EQ(steps().back(), "Solo Track \"Bass\"");
    lane(0).toggle_solo();
    EXPECT_EQ(steps().back(), "Unsolo Track \"Bass\"");
    kiv::detail::impl_of(stage()).undo.undo();
    EXPECT_TRUE(lane(0).track.solo.load());
    kiv::detail::impl_of(stage()).undo.undo();
    EXPECT_FALSE(lane(0).track.solo.load());

    auto* strip = lane(1).track.strip();
    ASSERT_NE(strip, nullptr);
    lane(1).toggle_power();
    EXPECT_EQ(steps().back(), "Power off Track: \"Keys\"");
    EXPECT_TRUE(strip->off.load());
    kiv::detail::impl_of(stage()).undo.undo();
    EXPECT_FALSE(strip->off.load());

    // While another track is soloed the power is locked: a step that changes nothing.
    lane(0).toggle_solo();
    view->document().engine.sequencer.anySolo.store(true);
    lane(1).toggle_power();
    EXPECT_EQ(steps().back(), "Power on track: \"Keys\"");
    EXPECT_FALSE(strip->off.load());

    // A command lane's lock toggle records a step that changes nothing.
    lane(2).toggle_lock();
    EXPECT_EQ(steps().back(), "Lock/Seal Track \"Cues\"");
    EXPECT_EQ(surface().edit_mode(), event_surface::surface_node::select);
}

TEST_F(TrackHeader, AddInsertTakesTheNameInAnyCase)
{
    for (const char* name : { "Test Note", "test note", "TEST NOTE" })
        lane(1).add_insert(name);
    auto* channel = lane(1).track.channel();
    ASSERT_EQ(channel->inserts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(channel->inserts[i].description.name, "Test Note");
    EXPECT_THROW(lane(1).add_insert("No Such Plugin"), std::out_of_range);
}

} // namespace
