// The tool strip as the user clicks it: the chosen tool lights and sets the
// surface's mode; clicking the lit tool again puts its light out.
#include "arrangement/edit_mode_panel.h"
#include "tests/arrangement/song_view_fixture.h"
#include "ui_toolkit/flow_layout.h"
#include "ui_toolkit/image_button.h"

namespace {

class ToolStrip : public vyr::test::song_view_test
{
protected:
    ToolStrip() { show(new_song()); }

    kiv::image_toggle_button& tool(int position)
    {
        return dynamic_cast<kiv::image_toggle_button&>(*surface().tool_strip()->children.at(std::size_t(position)));
    }

    void click(int position)
    {
        auto& button = tool(position);
        const auto r = button.local_to_global(button.bounds());
        kiv::event e;
        e.button = 0;
        e.position = { r.x + r.w / 2, r.y + r.h / 2 };
        e.type = kiv::event_type::mouse_down;
        button.on_mouse_down(e);
        e.type = kiv::event_type::mouse_click;
        button.on_mouse_click(e);
    }

    std::vector<bool> lit()
    {
        std::vector<bool> on;
        for (int i = 0; i < 4; ++i)
            on.push_back(tool(i).active());
        return on;
    }
};

TEST_F(ToolStrip, TheClickedToolLightsAloneAndAClickOnTheLitToolPutsItOut)
{
    surface().tool_strip()->set_bounds({ 0, 0, 55, 260 });
    surface().tool_strip()->on_update();
    EXPECT_EQ(lit(), (std::vector<bool> { true, false, false, false }));

    click(1);
    EXPECT_EQ(surface().edit_mode(), event_surface::surface_node::red_pen);
    EXPECT_EQ(lit(), (std::vector<bool> { false, true, false, false }));

    click(2);
    EXPECT_EQ(surface().edit_mode(), event_surface::surface_node::green_pen);
    EXPECT_EQ(lit(), (std::vector<bool> { false, false, true, false }));

    click(2);
    EXPECT_EQ(surface().edit_mode(), event_surface::surface_node::green_pen) << "the mode stays";
    EXPECT_EQ(lit(), (std::vector<bool> { false, false, false, false }));

    click(0);
    EXPECT_EQ(surface().edit_mode(), event_surface::surface_node::select);
    EXPECT_EQ(lit(), (std::vector<bool> { true, false, false, false }));
}

} // namespace
