#include "ui_toolkit/key_code_map.h"

#include <utility>

namespace kiv {
namespace {

// Insertion order matters: an insertion whose code or name is already taken
// is dropped, which is how "<equals>" loses to "<equal>" for key code 24.
// The repeated "<minus>" and "<equals>" rows are kept so that the table holds
// exactly the names that shortcut texts have always been written with.
const std::pair<const char*, key_code> insertions[] = {
    { "a", key_code::a }, { "b", key_code::b }, { "c", key_code::c }, { "d", key_code::d },
    { "e", key_code::e }, { "f", key_code::f }, { "g", key_code::g }, { "h", key_code::h },
    { "i", key_code::i }, { "j", key_code::j }, { "k", key_code::k }, { "l", key_code::l },
    { "m", key_code::m }, { "n", key_code::n }, { "o", key_code::o }, { "p", key_code::p },
    { "q", key_code::q }, { "r", key_code::r }, { "s", key_code::s }, { "t", key_code::t },
    { "u", key_code::u }, { "v", key_code::v }, { "w", key_code::w }, { "x", key_code::x },
    { "y", key_code::y }, { "z", key_code::z },
    { "1", key_code::one }, { "2", key_code::two }, { "3", key_code::three }, { "4", key_code::four },
    { "5", key_code::five }, { "6", key_code::six }, { "7", key_code::seven }, { "8", key_code::eight },
    { "9", key_code::nine }, { "0", key_code::zero },
    { "<equal>", key_code::equal }, { "<minus>", key_code::minus },
    { "<down>", key_code::down }, { "<up>", key_code::up }, { "<right>", key_code::right }, { "<left>", key_code::left },
    { "<f1>", key_code::f1 }, { "<f2>", key_code::f2 }, { "<f3>", key_code::f3 }, { "<f4>", key_code::f4 },
    { "<f5>", key_code::f5 }, { "<f6>", key_code::f6 }, { "<f7>", key_code::f7 }, { "<f8>", key_code::f8 },
    { "<f9>", key_code::f9 }, { "<f10>", key_code::f10 }, { "<f11>", key_code::f11 }, { "<f12>", key_code::f12 },
    { "<esc>", key_code::escape }, { "<del>", key_code::del }, { "<fwd_del>", key_code::forward_delete },
    { "<space>", key_code::space }, { "<ret>", key_code::return_key },
    { "<cmd>", key_code::command }, { "<alt>", key_code::option }, { "<ctrl>", key_code::control },
    { "<shift>", key_code::shift }, { "<right_shift>", key_code::right_shift }, { "<caps_lock>", key_code::caps_lock },
    { "<semicolon>", key_code::semicolon }, { "<quote>", key_code::quote }, { "<backslash>", key_code::backslash },
    { "<left_bracket>", key_code::left_bracket }, { "<right_bracket>", key_code::right_bracket },
    { "<minus>", key_code::minus },
    { "<equals>", key_code::equal },
    { "<comma>", key_code::comma }, { "<period>", key_code::period },
};

key_code_map_t build_table()
{
    key_code_map_t table;
    for (const auto& [name, code] : insertions)
        table.insert(key_code_map_t::value_type(code, name));
    return table;
}

// Built during static initialisation, as the keyboard module always was, so
// the first key event pays nothing for it.
[[maybe_unused]] const key_code_map_t& table_at_start_up = key_code_map();

} // namespace

const key_code_map_t& key_code_map()
{
    static const key_code_map_t table = build_table();
    return table;
}

} // namespace kiv
