#include "ui_toolkit/gesture_description.h"

#include "ui_toolkit/gesture_parser.h"
#include "ui_toolkit/key_code_map.h"
#include "ui_toolkit/local_char.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kiv::gesture {
namespace {

// Applied one after the other, in this order, each to the result of the ones
// before. The capitalised spellings are not in the key-name table; they are
// kept because keys_string is also used on free text.
const std::pair<std::string_view, std::string_view> replacements[] = {
    { "<Right>", "Right" }, { "<right>", "Right" },
    { "<Left>", "Left" }, { "<left>", "Left" },
    { "<Up>", "Up" }, { "<up>", "Up" },
    { "<Down>", "Down" }, { "<down>", "Down" },
    { "<Cmd>", "Ctrl" }, { "<cmd>", "Ctrl" },
    { "<Ctrl>", "Super" }, { "<ctrl>", "Super" },
    { "<Shift>", "Shift" }, { "<shift>", "Shift" },
    { "<Option>", "Alt" }, { "<option>", "Alt" }, { "<alt>", "Alt" }, { "<Alt>", "Alt" },
    { "<Esc>", "Escape" }, { "<esc>", "Escape" },
    { "<ret>", "Return" }, { "<Return>", "Return" }, { "<return>", "Return" }, { "<Ent>", "Return" },
    { "<ent>", "Return" }, { "<enter>", "Return" }, { "<Enter>", "Return" },
    { "<Del>", "BackSpace" }, { "<del>", "BackSpace" }, { "<Delete>", "BackSpace" }, { "<delete>", "BackSpace" },
    { "<fwd_del>", "Delete" },
    { "<space>", "Space" }, { "<Space>", "Space" },
    { "<caps_lock>", "Caps Lock" },
    { "<comma>", "," },
    { "<period>", "." },
    { "<right_shift>", "Shift" },
    { "<f1>", "F1" }, { "<f2>", "F2" }, { "<f3>", "F3" }, { "<f4>", "F4" }, { "<f5>", "F5" }, { "<f6>", "F6" },
    { "<f7>", "F7" }, { "<f8>", "F8" }, { "<f9>", "F9" }, { "<f10>", "F10" }, { "<f11>", "F11" }, { "<f12>", "F12" },
};

void replace_all(std::string& text, std::string_view name, std::string_view display)
{
    std::size_t at = 0;
    while ((at = text.find(name, at)) != std::string::npos)
    {
        text.replace(at, name.size(), display);
        at += display.size();
    }
}

// The desktop shows a key's character in upper case, and a blank and a
// backslash by name. Only one-character texts of ASCII and Latin-1 letters
// are raised; anything longer is shown as the layout gives it.
std::string accelerator_label(std::string text)
{
    if (text == " ")
        return "Space";
    if (text == "\\")
        return "Backslash";
    if (text.size() == 1 && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    else if (text.size() == 2 && static_cast<unsigned char>(text[0]) == 0xC3)
    {
        // U+00E0 to U+00FE (but U+00F7, the division sign) are 0xC3 0xA0..0xBE;
        // their capitals lie 0x20 lower.
        const auto second = static_cast<unsigned char>(text[1]);
        if (second >= 0xA0 && second <= 0xBE && second != 0xB7)
            text[1] = static_cast<char>(second - 0x20);
    }
    return text;
}

std::string key_text(key_code code)
{
    const auto& names = key_code_map().left;
    const auto found = names.find(code);
    if (found == names.end())
        return {};
    const std::string& name = found->second;
    auto shown = keys_string(name);
    return shown != name ? shown : accelerator_label(local_char(code));
}

// The desktop's fixed order of modifiers in an accelerator; other chord keys follow in written order.
int modifier_rank(key_code code)
{
    switch (code)
    {
    case key_code::shift: return 0;
    case key_code::command: return 1;
    case key_code::option: return 2;
    case key_code::control: return 3;
    default: return 4;
    }
}

std::string text_of(const expr& e);

std::string chord_text(const expr::compound& chord)
{
    std::vector<key_code> keys { chord.key };
    const expr* rest = &*chord.rest;
    while (const auto* inner = std::get_if<expr::compound>(&rest->value))
    {
        keys.push_back(inner->key);
        rest = &*inner->rest;
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](key_code a, key_code b) { return modifier_rank(a) < modifier_rank(b); });
    std::string text;
    for (const auto key : keys)
        text += key_text(key) + "+";
    return text + text_of(*rest);
}

// A part that reads as one key: "/" may join such parts without ambiguity.
bool is_single_key(const expr& e)
{
    if (std::holds_alternative<key_code>(e.value))
        return true;
    if (const auto* r = std::get_if<expr::repeated>(&e.value))
        return is_single_key(*r->inner);
    if (const auto* a = std::get_if<expr::alternative>(&e.value))
        return is_single_key(*a->first) && is_single_key(*a->second);
    return false;
}

std::string alternative_text(const expr::alternative& alternative)
{
    std::vector<const expr*> branches { &*alternative.first };
    const expr* last = &*alternative.second;
    while (const auto* inner = std::get_if<expr::alternative>(&last->value))
    {
        branches.push_back(&*inner->first);
        last = &*inner->second;
    }
    branches.push_back(last);

    std::vector<std::string> shown;
    bool single_keys = true;
    for (const auto* branch : branches)
        if (auto text = text_of(*branch); !text.empty())
        {
            shown.push_back(std::move(text));
            single_keys = single_keys && is_single_key(*branch);
        }
    std::string text;
    for (const auto& part : shown)
        text += (text.empty() ? "" : single_keys ? "/" : ", ") + part;
    return text;
}

std::string text_of(const expr& e)
{
    struct printer
    {
        std::string operator()(key_code code) const { return key_text(code); }
        std::string operator()(const std::string&) const { return {}; }
        std::string operator()(const expr::any_key_code&) const { return {}; }
        std::string operator()(const expr::negated&) const { return {}; }
        std::string operator()(const expr::hidden&) const { return {}; }
        std::string operator()(const expr::compound& c) const { return chord_text(c); }
        std::string operator()(const expr::repeated& r) const { return text_of(*r.inner); }
        std::string operator()(const expr::alternative& a) const { return alternative_text(a); }
        std::string operator()(const expr::sequential& s) const
        {
            auto first = text_of(*s.first);
            auto second = text_of(*s.second);
            if (first.empty() || second.empty())
                return first + second;
            return first + " " + second;
        }
    };
    return std::visit(printer {}, e.value);
}

} // namespace

std::string keys_string(std::string_view text)
{
    std::string result(text);
    for (const auto& [name, display] : replacements)
        replace_all(result, name, display);
    return result;
}

std::string description(const expr& e)
{
    return text_of(e);
}

std::optional<std::string> shortcut_text(const menu_item_t& item)
{
    if (item.shortcut_override)
        return item.shortcut_override;
    if (const auto e = parse(item.gesture))
        return description(*e);
    return std::nullopt;
}

} // namespace kiv::gesture
