#include "platform/x_key_codes.h"

#include <array>
#include <utility>

namespace platform {
namespace {

using kiv::key_code;

// X hardware key code (evdev: the kernel's key number plus 8) and the key at
// that position. Ctrl sits where the toolkit expects Command, Alt where it
// expects Option and Super where it expects Control.
constexpr std::pair<std::uint8_t, key_code> positions[] = {
    { 9, key_code::escape },
    { 10, key_code::one }, { 11, key_code::two }, { 12, key_code::three }, { 13, key_code::four },
    { 14, key_code::five }, { 15, key_code::six }, { 16, key_code::seven }, { 17, key_code::eight },
    { 18, key_code::nine }, { 19, key_code::zero }, { 20, key_code::minus }, { 21, key_code::equal },
    { 22, key_code::del }, { 23, key_code::tab },
    { 24, key_code::q }, { 25, key_code::w }, { 26, key_code::e }, { 27, key_code::r }, { 28, key_code::t },
    { 29, key_code::y }, { 30, key_code::u }, { 31, key_code::i }, { 32, key_code::o }, { 33, key_code::p },
    { 34, key_code::left_bracket }, { 35, key_code::right_bracket }, { 36, key_code::return_key },
    { 37, key_code::command },
    { 38, key_code::a }, { 39, key_code::s }, { 40, key_code::d }, { 41, key_code::f }, { 42, key_code::g },
    { 43, key_code::h }, { 44, key_code::j }, { 45, key_code::k }, { 46, key_code::l },
    { 47, key_code::semicolon }, { 48, key_code::quote }, { 49, key_code::grave },
    { 50, key_code::shift }, { 51, key_code::backslash },
    { 52, key_code::z }, { 53, key_code::x }, { 54, key_code::c }, { 55, key_code::v }, { 56, key_code::b },
    { 57, key_code::n }, { 58, key_code::m }, { 59, key_code::comma }, { 60, key_code::period },
    { 61, key_code::slash }, { 62, key_code::right_shift }, { 63, key_code::keypad_multiply },
    { 64, key_code::option }, { 65, key_code::space }, { 66, key_code::caps_lock },
    { 67, key_code::f1 }, { 68, key_code::f2 }, { 69, key_code::f3 }, { 70, key_code::f4 }, { 71, key_code::f5 },
    { 72, key_code::f6 }, { 73, key_code::f7 }, { 74, key_code::f8 }, { 75, key_code::f9 }, { 76, key_code::f10 },
    { 77, key_code::keypad_clear }, // Num Lock sits where the Clear key is
    { 79, key_code::keypad_7 }, { 80, key_code::keypad_8 }, { 81, key_code::keypad_9 },
    { 82, key_code::keypad_minus }, { 83, key_code::keypad_4 }, { 84, key_code::keypad_5 },
    { 85, key_code::keypad_6 }, { 86, key_code::keypad_plus }, { 87, key_code::keypad_1 },
    { 88, key_code::keypad_2 }, { 89, key_code::keypad_3 }, { 90, key_code::keypad_0 },
    { 91, key_code::keypad_decimal }, { 94, key_code::iso_section },
    { 95, key_code::f11 }, { 96, key_code::f12 }, { 104, key_code::keypad_enter },
    { 105, key_code::right_command }, { 106, key_code::keypad_divide }, { 107, key_code::f13 },
    { 108, key_code::right_option },
    { 110, key_code::home }, { 111, key_code::up }, { 112, key_code::page_up }, { 113, key_code::left },
    { 114, key_code::right }, { 115, key_code::end }, { 116, key_code::down }, { 117, key_code::page_down },
    { 118, key_code::help }, // Insert sits where the Help key is
    { 119, key_code::forward_delete },
    { 121, key_code::mute }, { 122, key_code::volume_down }, { 123, key_code::volume_up },
    { 125, key_code::keypad_equals }, { 127, key_code::f15 }, // Pause
    { 133, key_code::control }, { 134, key_code::right_control }, { 135, key_code::contextual_menu },
    { 191, key_code::f13 }, { 192, key_code::f14 }, { 193, key_code::f15 }, { 194, key_code::f16 },
    { 195, key_code::f17 }, { 196, key_code::f18 }, { 197, key_code::f19 }, { 198, key_code::f20 },
};

constexpr std::size_t x_codes = 256;
constexpr std::size_t toolkit_codes = 128;

struct tables
{
    std::array<key_code, x_codes> from_x {};
    std::array<std::uint8_t, toolkit_codes> to_x {};
};

constexpr tables build()
{
    tables t;
    t.from_x.fill(key_code::unknown);
    for (const auto& [x, code] : positions)
    {
        t.from_x[x] = code;
        // The first X code of a position wins: F13 is the Print key before the extended F13.
        auto& back = t.to_x[static_cast<std::size_t>(code)];
        if (back == 0)
            back = x;
    }
    return t;
}

constexpr tables table = build();

} // namespace

kiv::key_code key_code_from_x(std::uint32_t hardware_keycode) noexcept
{
    return hardware_keycode < x_codes ? table.from_x[hardware_keycode] : key_code::unknown;
}

std::uint32_t x_keycode_from(kiv::key_code code) noexcept
{
    const auto index = static_cast<std::int32_t>(code);
    return index >= 0 && static_cast<std::size_t>(index) < toolkit_codes ? table.to_x[index] : 0;
}

} // namespace platform
