#include "platform/key_translation.h"
#include "platform/x_key_codes.h"

#include <gtest/gtest.h>

#include <gdk/gdk.h>

namespace {

using kiv::event_type;
using kiv::key_code;
namespace mod = kiv::modifier;

TEST(XKeyCodes, PlacesHardwareCodesOnAnsiPositions)
{
    // X hardware code (evdev numbering, as Xvfb and xdotool use) and the toolkit's position.
    const std::pair<std::uint32_t, key_code> cases[] = {
        { 38, key_code::a }, { 39, key_code::s }, { 52, key_code::z }, { 29, key_code::y }, { 24, key_code::q },
        { 10, key_code::one }, { 19, key_code::zero }, { 20, key_code::minus }, { 21, key_code::equal },
        { 9, key_code::escape }, { 22, key_code::del }, { 119, key_code::forward_delete }, { 23, key_code::tab },
        { 36, key_code::return_key }, { 104, key_code::keypad_enter }, { 65, key_code::space },
        { 113, key_code::left }, { 114, key_code::right }, { 111, key_code::up }, { 116, key_code::down },
        { 67, key_code::f1 }, { 71, key_code::f5 }, { 95, key_code::f11 }, { 96, key_code::f12 },
        { 37, key_code::command }, { 105, key_code::right_command }, { 64, key_code::option },
        { 133, key_code::control }, { 50, key_code::shift }, { 62, key_code::right_shift },
        { 66, key_code::caps_lock }, { 59, key_code::comma }, { 60, key_code::period },
        { 34, key_code::left_bracket }, { 35, key_code::right_bracket }, { 47, key_code::semicolon },
        { 48, key_code::quote }, { 51, key_code::backslash }, { 86, key_code::keypad_plus },
        { 8, key_code::unknown }, { 0, key_code::unknown }, { 255, key_code::unknown }, { 100000, key_code::unknown },
    };
    for (const auto& [x, code] : cases)
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(platform::key_code_from_x(x), code);
        if (code != key_code::unknown)
            EXPECT_EQ(platform::x_keycode_from(code), x);
    }
    EXPECT_EQ(platform::x_keycode_from(key_code::unknown), 0u);
    EXPECT_EQ(platform::x_keycode_from(key_code::function), 0u);
}

TEST(KeyTranslation, ModifierMasksTakeTheToolkitsMeaning)
{
    EXPECT_EQ(platform::modifiers_from_gdk(GDK_CONTROL_MASK), mod::command);
    EXPECT_EQ(platform::modifiers_from_gdk(GDK_MOD1_MASK), mod::option);
    EXPECT_EQ(platform::modifiers_from_gdk(GDK_MOD4_MASK), mod::control);
    EXPECT_EQ(platform::modifiers_from_gdk(GDK_SUPER_MASK), mod::control);
    EXPECT_EQ(platform::modifiers_from_gdk(GDK_SHIFT_MASK | GDK_LOCK_MASK), mod::shift | mod::caps_lock);
    EXPECT_EQ(platform::modifiers_from_gdk(GDK_BUTTON1_MASK | GDK_MOD2_MASK), 0u); // buttons, Num Lock
}

TEST(KeyTranslation, KeyEventsKeepWhatTheDesktopReportedForItsLayout)
{
    // AltGr (Mod5) has no modifier flag, yet the layout needs it, and the group,
    // to type the third-level symbol or the second layout's letter.
    platform::key_translator translator;
    platform::gdk_key_input altgr_q { true, 24, GDK_KEY_at, GDK_MOD5_MASK | GDK_SHIFT_MASK, { 3, 4 }, 1 };
    const auto e = translator.translate(altgr_q);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->modifiers, mod::shift);
    EXPECT_EQ(e->desktop_key, (kiv::desktop_key { 24, GDK_MOD5_MASK | GDK_SHIFT_MASK, 1 }));
    altgr_q.press = false;
    EXPECT_EQ(translator.translate(altgr_q)->desktop_key.group, 1u);
}

struct key_step
{
    bool press;
    std::uint32_t hardware_keycode;
    std::uint32_t keyval;
    std::uint32_t state;
    // expected
    bool emitted;
    event_type type;
    key_code code;
    std::uint32_t modifiers;
    bool repeat;
    std::uint32_t character;
};

void run_script(platform::key_translator& translator, std::initializer_list<key_step> steps)
{
    int index = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE("step " + std::to_string(index++));
        const auto e = translator.translate({ step.press, step.hardware_keycode, step.keyval, step.state, { 3, 4 } });
        ASSERT_EQ(e.has_value(), step.emitted);
        if (!e)
            continue;
        EXPECT_EQ(e->type, step.type);
        EXPECT_EQ(e->key_code, step.code);
        EXPECT_EQ(e->modifiers, step.modifiers);
        EXPECT_EQ(e->repeat, step.repeat);
        EXPECT_EQ(e->character, step.character);
        EXPECT_EQ(e->position, (kiv::tpoint<double> { 3, 4 }));
    }
}

constexpr auto down = event_type::key_down;
constexpr auto up = event_type::key_up;
constexpr auto flags = event_type::flags_changed;

TEST(KeyTranslation, CtrlSReportsTheFlagsAfterEachModifierChange)
{
    platform::key_translator t;
    run_script(t, {
        // GDK's state is the mask before the event: the press of Ctrl has none, its release has Ctrl.
        { true, 37, GDK_KEY_Control_L, 0, true, flags, key_code::command, mod::command, false, 0 },
        { true, 39, GDK_KEY_s, GDK_CONTROL_MASK, true, down, key_code::s, mod::command, false, 's' },
        { false, 39, GDK_KEY_s, GDK_CONTROL_MASK, true, up, key_code::s, mod::command, false, 's' },
        { false, 37, GDK_KEY_Control_L, GDK_CONTROL_MASK, true, flags, key_code::command, 0, false, 0 },
    });
}

TEST(KeyTranslation, HeldKeysRepeatUntilReleased)
{
    platform::key_translator t;
    run_script(t, {
        { true, 52, GDK_KEY_Z, GDK_SHIFT_MASK, true, down, key_code::z, mod::shift, false, 'Z' },
        { true, 52, GDK_KEY_Z, GDK_SHIFT_MASK, true, down, key_code::z, mod::shift, true, 'Z' },
        { true, 52, GDK_KEY_Z, GDK_SHIFT_MASK, true, down, key_code::z, mod::shift, true, 'Z' },
        { false, 52, GDK_KEY_Z, GDK_SHIFT_MASK, true, up, key_code::z, mod::shift, false, 'Z' },
        { true, 52, GDK_KEY_z, 0, true, down, key_code::z, 0, false, 'z' },
        // a held modifier pressed again changes no flag and is dropped
        { true, 50, GDK_KEY_Shift_L, 0, true, flags, key_code::shift, mod::shift, false, 0 },
        { true, 50, GDK_KEY_Shift_L, GDK_SHIFT_MASK, false, flags, key_code::shift, 0, false, 0 },
    });
    t.reset(); // focus lost: the release of z goes elsewhere
    run_script(t, { { true, 52, GDK_KEY_z, 0, true, down, key_code::z, 0, false, 'z' } });
}

TEST(KeyTranslation, ModifierKeysAreKnownByTheirSymbols)
{
    platform::key_translator t;
    run_script(t, {
        { true, 64, GDK_KEY_Alt_L, 0, true, flags, key_code::option, mod::option, false, 0 },
        { true, 133, GDK_KEY_Super_L, GDK_MOD1_MASK, true, flags, key_code::control, mod::option | mod::control,
          false, 0 },
        // Caps Lock made a second Ctrl by the layout
        { true, 66, GDK_KEY_Control_L, GDK_MOD1_MASK | GDK_MOD4_MASK, true, flags, key_code::command,
          mod::option | mod::control | mod::command, false, 0 },
        { true, 38, GDK_KEY_a, GDK_CONTROL_MASK, true, down, key_code::a, mod::command, false, 'a' },
    });
}

TEST(KeyTranslation, BothShiftKeysMustGoUpToClearShift)
{
    platform::key_translator t;
    run_script(t, {
        { true, 50, GDK_KEY_Shift_L, 0, true, flags, key_code::shift, mod::shift, false, 0 },
        { true, 62, GDK_KEY_Shift_R, GDK_SHIFT_MASK, true, flags, key_code::right_shift, mod::shift, false, 0 },
        { false, 50, GDK_KEY_Shift_L, GDK_SHIFT_MASK, true, flags, key_code::shift, mod::shift, false, 0 },
        { false, 62, GDK_KEY_Shift_R, GDK_SHIFT_MASK, true, flags, key_code::right_shift, 0, false, 0 },
    });
}

TEST(KeyTranslation, CapsLockLocksOnPressAndUnlocksOnTheSecondRelease)
{
    platform::key_translator t;
    run_script(t, {
        { true, 66, GDK_KEY_Caps_Lock, 0, true, flags, key_code::caps_lock, mod::caps_lock, false, 0 },
        { false, 66, GDK_KEY_Caps_Lock, GDK_LOCK_MASK, true, flags, key_code::caps_lock, mod::caps_lock, false, 0 },
        { true, 66, GDK_KEY_Caps_Lock, GDK_LOCK_MASK, true, flags, key_code::caps_lock, mod::caps_lock, false, 0 },
        { false, 66, GDK_KEY_Caps_Lock, GDK_LOCK_MASK, true, flags, key_code::caps_lock, 0, false, 0 },
    });
}

TEST(KeyTranslation, KeysOutsideThePositionTableArePlacedByTheirLetter)
{
    platform::key_translator t;
    run_script(t, {
        { true, 8, GDK_KEY_Q, 0, true, down, key_code::q, 0, false, 'Q' },
        { true, 9, GDK_KEY_eacute, 0, true, down, key_code::escape, 0, false, 0xE9 },
        { true, 200, GDK_KEY_eacute, 0, true, down, key_code::unknown, 0, false, 0xE9 },
        { true, 65, GDK_KEY_space, 0, true, down, key_code::space, 0, false, ' ' },
        { true, 71, GDK_KEY_F5, 0, true, down, key_code::f5, 0, false, 0 },
    });
}

} // namespace
