// The About view's layout follows the window: centred, 960 points wide where
// it fits, with its logo, version text, "License" and back buttons.
#include "application/application.h"
#include "ui_toolkit/constraint_layout_node.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"
#include "platform/browser.h"
#include "views/about_view.h"
#include "views/build_credits.h"

#include <juce_core/juce_core.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

struct AboutView : testing::Test
{
    AboutView() { Application::Application::get().pimpl().initialize(); }
    ~AboutView() override { Application::Application::destroy(); }

    kiv::stage& stage() { return *Application::Application::get().stage(); }
};

TEST_F(AboutView, FollowsTheWindowWidth)
{
    int closed = 0;
    auto& s = stage();
    auto& root = *s.root(std::make_shared<kiv::node>(s, nullptr));
    auto made = views::make_about_view(s, &root, [&] { ++closed; });
    auto& view = *made;
    root.add_child_node(std::move(made));
    ASSERT_EQ(view.children.size(), 4u);

    struct Case
    {
        double width;
        kiv::trect<double> view, logo, text, license, back;
    };
    for (const auto& c : { Case { 1200, { 120, 60, 960, 740 }, { 120, 60, 250, 17 }, { 120, 157, 960, 20 },
                                  { 120, 307, 465, 120 }, { 1020, 60, 60, 30 } },
                           Case { 800, { 60, 60, 680, 740 }, { 60, 60, 250, 17 }, { 60, 157, 680, 20 },
                                  { 60, 307, 325, 120 }, { 680, 60, 60, 30 } } })
    {
        kiv::detail::impl_of(s).content_resized({ c.width, 800 });
        kiv::detail::impl_of(s).update();
        EXPECT_EQ(view.bounds(), c.view) << c.width;
        EXPECT_EQ(view.children[0]->bounds(), c.logo) << c.width;
        EXPECT_EQ(view.children[1]->bounds(), c.text) << c.width;
        EXPECT_EQ(view.children[2]->bounds(), c.license) << c.width;
        EXPECT_EQ(view.children[3]->bounds(), c.back) << c.width;
    }

    const auto& version = dynamic_cast<const kiv::text_node&>(*view.children[1]);
    // "Version ", the version and nothing else, then the credits after an empty line.
    const std::string& shown = version.text_value;
    const auto credits = shown.find("\n\n");
    ASSERT_NE(credits, std::string::npos) << shown;
    EXPECT_EQ(shown.substr(0, 8), "Version ");
    EXPECT_EQ(shown.substr(8, credits - 8).find_first_not_of("0123456789."), std::string::npos) << shown;
    auto& license = dynamic_cast<kiv::text_button&>(*view.children[2]);
    EXPECT_EQ(license.label, "License");
    EXPECT_EQ(license.font_name, "Audiowide Regular");
    auto& back = dynamic_cast<kiv::text_button&>(*view.children[3]);
    back.on_click();
    EXPECT_EQ(closed, 1);
}

TEST_F(AboutView, CreditsWhatTheBuildLinksAndOpensTheShippedLicence)
{
    auto& s = stage();
    auto& root = *s.root(std::make_shared<kiv::node>(s, nullptr));
    auto made = views::make_about_view(s, &root, [] {});
    const auto& shown = dynamic_cast<const kiv::text_node&>(*made->children[1]).text_value;
    EXPECT_EQ(shown.substr(0, 8 + std::string(VYR_TEST_VERSION).size()), std::string("Version ") + VYR_TEST_VERSION);
    // The credits are the build's own list of linked packages.
    EXPECT_NE(shown.find(views::build_credits), std::string::npos) << shown;
    for (const char* linked : { "JUCE", "mpg123", "aubio", "libsndfile", "Rubber Band Library", "GTK" })
        EXPECT_NE(shown.find(linked), std::string::npos) << linked;
    EXPECT_EQ(shown.find("minimp3"), std::string::npos);

    std::vector<std::string> opened;
    qv::replace_browser_launcher([&](const std::string& uri) {
        opened.push_back(uri);
        return true;
    });
    dynamic_cast<kiv::text_button&>(*made->children[2]).on_click();
    qv::replace_browser_launcher({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], views::license_uri());
    EXPECT_EQ(opened[0].rfind("file:///", 0), 0u) << opened[0];
    const auto file = juce::URL(juce::String(opened[0])).getLocalFile();
    EXPECT_TRUE(file.existsAsFile()) << opened[0];
    EXPECT_TRUE(file.loadFileAsString().contains("Licence Agreement"));
}

// Where no browser is registered the button tells the user so, with the
// licence file's path; where one opened it, nothing is said.
TEST_F(AboutView, LicenseWithoutABrowserAlertsWithTheFilesPath)
{
    auto& s = stage();
    auto& root = *s.root(std::make_shared<kiv::node>(s, nullptr));
    std::vector<std::pair<std::string, std::string>> told;
    auto made = views::make_about_view(s, &root, [] {}, [&](const std::string& title, const std::string& text) {
        told.emplace_back(title, text);
    });
    auto& license = dynamic_cast<kiv::text_button&>(*made->children[2]);
    for (const bool opens : { true, false })
    {
        told.clear();
        qv::replace_browser_launcher([opens](const std::string&) { return opens; });
        license.on_click();
        qv::replace_browser_launcher({});
        if (opens)
        {
            EXPECT_TRUE(told.empty());
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].first, "Unable to Open the License");
        const auto path = juce::URL(juce::String(views::license_uri())).getLocalFile().getFullPathName().toStdString();
        EXPECT_NE(told[0].second.find("\"" + path + "\""), std::string::npos) << told[0].second;
    }
}

TEST_F(AboutView, EverySpriteAndGlyphTheViewsNameExists)
{
    auto& s = stage();
    EXPECT_NO_THROW(s.named_image("brevant-logo-blue"));
    // The icon glyphs of the preferences and about views are in the icon font.
    const auto* icons = s.font_library.find_font("Material Icons Regular");
    ASSERT_NE(icons, nullptr);
    for (const std::uint32_t glyph : { 0xE5C4u, 0xE834u, 0xE835u, 0xE145u, 0xE15Bu, 0xE316u, 0xE313u, 0xE5C5u })
        EXPECT_TRUE(std::binary_search(icons->code_points.begin(), icons->code_points.end(), glyph))
            << std::hex << glyph;
}

} // namespace
