#include "ui_toolkit/keyboard_layout.h"

#include "ui_toolkit/curve_helpers.h"
#include "ui_toolkit/event.h"

#include <array>
#include <cctype>
#include <map>
#include <utility>

namespace kiv {
namespace {

struct key_chars
{
    char plain;
    char shifted;
};

const std::map<key_code, key_chars>& printable_keys()
{
    static const std::map<key_code, key_chars> keys = [] {
        std::map<key_code, key_chars> k;
        const std::pair<key_code, char> letters[] = {
            {key_code::a, 'a'}, {key_code::b, 'b'}, {key_code::c, 'c'}, {key_code::d, 'd'}, {key_code::e, 'e'},
            {key_code::f, 'f'}, {key_code::g, 'g'}, {key_code::h, 'h'}, {key_code::i, 'i'}, {key_code::j, 'j'},
            {key_code::k, 'k'}, {key_code::l, 'l'}, {key_code::m, 'm'}, {key_code::n, 'n'}, {key_code::o, 'o'},
            {key_code::p, 'p'}, {key_code::q, 'q'}, {key_code::r, 'r'}, {key_code::s, 's'}, {key_code::t, 't'},
            {key_code::u, 'u'}, {key_code::v, 'v'}, {key_code::w, 'w'}, {key_code::x, 'x'}, {key_code::y, 'y'},
            {key_code::z, 'z'}};
        for (auto [code, c] : letters)
            k[code] = {c, char(std::toupper(c))};
        const std::tuple<key_code, char, char> others[] = {
            {key_code::one, '1', '!'}, {key_code::two, '2', '@'}, {key_code::three, '3', '#'},
            {key_code::four, '4', '$'}, {key_code::five, '5', '%'}, {key_code::six, '6', '^'},
            {key_code::seven, '7', '&'}, {key_code::eight, '8', '*'}, {key_code::nine, '9', '('},
            {key_code::zero, '0', ')'}, {key_code::minus, '-', '_'}, {key_code::equal, '=', '+'},
            {key_code::left_bracket, '[', '{'}, {key_code::right_bracket, ']', '}'}, {key_code::backslash, '\\', '|'},
            {key_code::semicolon, ';', ':'}, {key_code::quote, '\'', '"'}, {key_code::comma, ',', '<'},
            {key_code::period, '.', '>'}, {key_code::slash, '/', '?'}, {key_code::grave, '`', '~'},
            {key_code::space, ' ', ' '}, {key_code::keypad_0, '0', '0'}, {key_code::keypad_1, '1', '1'},
            {key_code::keypad_2, '2', '2'}, {key_code::keypad_3, '3', '3'}, {key_code::keypad_4, '4', '4'},
            {key_code::keypad_5, '5', '5'}, {key_code::keypad_6, '6', '6'}, {key_code::keypad_7, '7', '7'},
            {key_code::keypad_8, '8', '8'}, {key_code::keypad_9, '9', '9'}, {key_code::keypad_decimal, '.', '.'},
            {key_code::keypad_plus, '+', '+'}, {key_code::keypad_minus, '-', '-'},
            {key_code::keypad_multiply, '*', '*'}, {key_code::keypad_divide, '/', '/'},
            {key_code::keypad_equals, '=', '='}};
        for (auto [code, plain, shifted] : others)
            k[code] = {plain, shifted};
        return k;
    }();
    return keys;
}

// Dead keys: the state is the key code plus one, so that 0 stays "none".
struct dead_key
{
    key_code code;
    char32_t mark;
    const char* bases;
    std::array<char32_t, 12> composed;
};

const dead_key dead_keys[] = {
    {key_code::e, 0x00B4, "aeiouAEIOU", {0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xC1, 0xC9, 0xCD, 0xD3, 0xDA}},
    {key_code::grave, 0x0060, "aeiouAEIOU", {0xE0, 0xE8, 0xEC, 0xF2, 0xF9, 0xC0, 0xC8, 0xCC, 0xD2, 0xD9}},
    {key_code::i, 0x02C6, "aeiouAEIOU", {0xE2, 0xEA, 0xEE, 0xF4, 0xFB, 0xC2, 0xCA, 0xCE, 0xD4, 0xDB}},
    {key_code::u, 0x00A8, "aeiouyAEIOU", {0xE4, 0xEB, 0xEF, 0xF6, 0xFC, 0xFF, 0xC4, 0xCB, 0xCF, 0xD6, 0xDC}},
    {key_code::n, 0x02DC, "anoANO", {0xE3, 0xF1, 0xF5, 0xC3, 0xD1, 0xD5}},
};

const dead_key* dead_key_of_state(std::uint32_t state)
{
    for (const auto& d : dead_keys)
        if (std::uint32_t(d.code) + 1 == state)
            return &d;
    return nullptr;
}

} // namespace

std::string us_keyboard_layout::translate(key_code code, std::uint32_t modifiers, std::uint32_t& dead_key_state) const
{
    const bool shift = (modifiers & modifier::shift) != 0;
    const bool caps = (modifiers & modifier::caps_lock) != 0;
    const bool option = (modifiers & modifier::option) != 0;

    if (option && dead_key_state == 0)
        for (const auto& d : dead_keys)
            if (d.code == code)
            {
                dead_key_state = std::uint32_t(code) + 1;
                return {};
            }

    const auto& keys = printable_keys();
    const auto found = keys.find(code);
    std::string typed;
    if (found != keys.end())
    {
        const bool letter = std::isalpha(static_cast<unsigned char>(found->second.plain)) != 0;
        const bool upper = letter ? shift != caps : shift;
        typed = std::string(1, upper ? found->second.shifted : found->second.plain);
    }

    if (const dead_key* pending = dead_key_of_state(dead_key_state))
    {
        dead_key_state = 0;
        if (typed.size() == 1)
            for (std::size_t i = 0; pending->bases[i] != '\0'; ++i)
                if (pending->bases[i] == typed[0])
                    return to_utf8(pending->composed[i]);
        // No composition: the mark on its own, then the key (a space adds nothing).
        return to_utf8(pending->mark) + (typed == " " ? std::string() : typed);
    }
    return typed;
}

std::string us_keyboard_layout::spacing_mark(std::uint32_t dead_key_state) const
{
    const dead_key* pending = dead_key_of_state(dead_key_state);
    return pending != nullptr ? to_utf8(pending->mark) : std::string();
}

namespace {
std::shared_ptr<const keyboard_layout>& layout_slot()
{
    static std::shared_ptr<const keyboard_layout> layout = std::make_shared<us_keyboard_layout>();
    return layout;
}
} // namespace

const keyboard_layout& current_keyboard_layout() { return *layout_slot(); }

void install_keyboard_layout(std::shared_ptr<const keyboard_layout> layout)
{
    if (layout)
        layout_slot() = std::move(layout);
}

} // namespace kiv
