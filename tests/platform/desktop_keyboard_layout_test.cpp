// Needs an X display; the test list runs it under a private X server.
#include "platform/gdk_keyboard_layout.h"
#include "platform/gtk_session.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using kiv::key_code;

TEST(DesktopKeyboardLayout, ReadsTheCharactersOfTheServersLayout)
{
    if (std::getenv("DISPLAY") == nullptr || !platform::open_display())
        GTEST_SKIP() << "no X display";
    const platform::gdk_keyboard_layout layout;
    // Xvfb's layout is US English.
    EXPECT_EQ(layout.key_text(key_code::z), "z");
    EXPECT_EQ(layout.key_text(key_code::y), "y");
    EXPECT_EQ(layout.key_text(key_code::equal), "=");
    EXPECT_EQ(layout.key_text(key_code::one), "1");
    EXPECT_EQ(layout.key_text(key_code::return_key), "\r");  // control characters as the layout gives them
    EXPECT_EQ(layout.key_text(key_code::f11), std::nullopt);  // no character
    EXPECT_EQ(layout.key_text(key_code::unknown), std::nullopt);

    platform::use_desktop_keyboard_layout();
    EXPECT_EQ(kiv::local_char(key_code::period), ".");
    EXPECT_EQ(kiv::local_char(key_code::f11), "<f11>");
    kiv::set_keyboard_layout(nullptr);
}

} // namespace
