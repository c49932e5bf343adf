// The General tab as drawn: its "Neon Glow Effect" check box shows a box
// glyph in both states and a label in the preferences' text colour, drawn
// offscreen by the real renderer and read back pixel by pixel.
#include "application/app_root.h"
#include "application/application.h"
#include "platform/offscreen_gl.h"
#include "ui_toolkit/checkbox.h"
#include "ui_toolkit/gl_renderer.h"
#include "ui_toolkit/left_tabs_view.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"
#include "ui_toolkit/text_toggle_button.h"
#include "ui_toolkit/vbox.h"
#include "views/preferences_view.h"
#include "views/section.h"
#include "views/view_colors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int W = 1200, H = 800;

struct GeneralTabPixels : testing::Test
{
    GeneralTabPixels()
    {
        auto& s = stage();
        auto* root = s.root(std::make_shared<kiv::node>(s, nullptr));
        auto view = views::make_preferences_view(s, root);
        tabs = &dynamic_cast<kiv::left_tabs_view&>(*view->children.at(1));
        root->add_child_node(std::move(view));
        renderer.resize({ W, H }, { W, H });
        kiv::detail::impl_of(s).content_resized({ W, H });
        kiv::detail::impl_of(s).clear_color = kiv::color(0xff1d232au);
    }
    ~GeneralTabPixels() override { settings::glow_enabled = was_glowing; }

    static kiv::stage& stage() { return *Application::Application::get().stage(); }
    kiv::checkbox& glow() const
    {
        auto& page = dynamic_cast<kiv::vbox&>(*tabs->page(0).content().children.at(0));
        auto& graphics = dynamic_cast<views::section&>(*page.children.at(0));
        return dynamic_cast<kiv::checkbox&>(*graphics.body().children.at(0));
    }

    struct rgb { int r, g, b; };
    rgb at(int x, int y) const
    {
        const std::size_t i = (std::size_t(y) * W + std::size_t(x)) * 4;
        return { pixels[i], pixels[i + 1], pixels[i + 2] };
    }
    void draw()
    {
        kiv::detail::impl_of(stage()).update();
        gl.bind_framebuffer();
        renderer.render_sync();
        pixels = gl.read_pixels();
    }
    /// The pixels of a window rectangle clearly brighter than the background.
    std::vector<rgb> lit(const kiv::trect<double>& r) const
    {
        std::vector<rgb> found;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x)
                if (const auto p = at(x, y); p.r + p.g + p.b > 0x1d + 0x23 + 0x2a + 120)
                    found.push_back(p);
        return found;
    }

    /// The application (and its stage) exist before the renderer that draws them, and after it.
    struct started_application
    {
        started_application() { Application::Application::get().pimpl().initialize(); }
        ~started_application() { Application::Application::destroy(); }
    } started;
    platform::offscreen_gl gl { W, H };
    kiv::gpu::opengl::renderer renderer { stage(), gl };
    kiv::left_tabs_view* tabs = nullptr;
    std::vector<std::uint8_t> pixels;
    bool was_glowing = settings::glow_enabled;
};

TEST_F(GeneralTabPixels, TheGlowCheckBoxShowsItsBoxInBothStatesAndAReadableLabel)
{
    auto& box = glow();
    box.box().set_active_silently(false);
    box.box().switch_to(0);
    box.update_state();
    draw();
    const auto whole = box.local_to_global(box.bounds());
    const double glyph_width = box.box().label(3).rendered_size().w;
    ASSERT_GT(glyph_width, 10.0);
    const kiv::trect<double> glyph { whole.x, whole.y, glyph_width, whole.h };
    const auto label = box.label().local_to_global(box.label().bounds());
    ASSERT_GE(label.x, glyph.x + glyph_width);

    const auto empty_box = lit(glyph);
    EXPECT_GT(empty_box.size(), 20u) << "no box glyph is drawn";
    const auto text = lit(label);
    ASSERT_GT(text.size(), 50u) << "the label cannot be seen";
    // The label's brightest pixels are the preferences' text colour, not black or white.
    const auto brightest = *std::max_element(text.begin(), text.end(), [](rgb a, rgb b) {
        return a.r + a.g + a.b < b.r + b.g + b.b;
    });
    EXPECT_NEAR(brightest.r, views::tc.red(), 24);
    EXPECT_NEAR(brightest.g, views::tc.green(), 24);
    EXPECT_NEAR(brightest.b, views::tc.blue(), 24);

    // Checked, the box shows the other glyph.
    const auto unchecked_pixels = pixels;
    box.box().active(true);
    draw();
    const auto checked_box = lit(glyph);
    EXPECT_GT(checked_box.size(), 20u);
    int changed = 0;
    for (int y = int(glyph.y); y < int(glyph.y + glyph.h); ++y)
        for (int x = int(glyph.x); x < int(glyph.x + glyph.w); ++x)
        {
            const std::size_t i = (std::size_t(y) * W + std::size_t(x)) * 4;
            changed += std::abs(int(pixels[i]) - int(unchecked_pixels[i])) > 40 ? 1 : 0;
        }
    EXPECT_GT(changed, 10) << "the checked box looks like the empty one";
}

} // namespace
