#pragma once
// Keys are identified by the virtual key code of the key's position on an
// ANSI keyboard, whatever the active layout; the platform layer translates
// the hardware codes it receives into these.
#include <cstdint>

namespace kiv {

enum class key_code : std::int32_t {
    /// A key the platform cannot place; no shortcut names it.
    unknown = -1,
    a = 0, s = 1, d = 2, f = 3, h = 4, g = 5, z = 6, x = 7, c = 8, v = 9, iso_section = 10,
    b = 11, q = 12, w = 13, e = 14, r = 15, y = 16, t = 17,
    one = 18, two = 19, three = 20, four = 21, six = 22, five = 23, equal = 24, nine = 25, seven = 26,
    minus = 27, eight = 28, zero = 29, right_bracket = 30, o = 31, u = 32, left_bracket = 33, i = 34, p = 35,
    return_key = 36, l = 37, j = 38, quote = 39, k = 40, semicolon = 41, backslash = 42, comma = 43,
    slash = 44, n = 45, m = 46, period = 47, tab = 48, space = 49, grave = 50, del = 51, escape = 53,
    right_command = 54, command = 55, shift = 56, caps_lock = 57, option = 58, control = 59, right_shift = 60,
    right_option = 61, right_control = 62, function = 63,
    f17 = 64, keypad_decimal = 65, keypad_multiply = 67, keypad_plus = 69, keypad_clear = 71,
    volume_up = 72, volume_down = 73, mute = 74, keypad_divide = 75, keypad_enter = 76, keypad_minus = 78,
    f18 = 79, f19 = 80, keypad_equals = 81,
    keypad_0 = 82, keypad_1 = 83, keypad_2 = 84, keypad_3 = 85, keypad_4 = 86, keypad_5 = 87,
    keypad_6 = 88, keypad_7 = 89, f20 = 90, keypad_8 = 91, keypad_9 = 92,
    f5 = 96, f6 = 97, f7 = 98, f3 = 99, f8 = 100, f9 = 101, f11 = 103, f13 = 105, f16 = 106, f14 = 107,
    f10 = 109, contextual_menu = 110, f12 = 111, f15 = 113, help = 114, home = 115, page_up = 116,
    forward_delete = 117, f4 = 118, end = 119, f2 = 120, page_down = 121, f1 = 122,
    left = 123, right = 124, down = 125, up = 126,
};

} // namespace kiv
