#pragma once
// The tokens of the gesture expression language and the tokenizer that makes
// them from a shortcut text such as "<cmd>+(<down>|<up>)...".
#include "ui_toolkit/key_code.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::gesture {

/// Token kinds, in the order of the language's definition. `dollar` and
/// `at_sign` are never produced: "$" starts a string and "@" is refused.
enum class token_kind : std::uint8_t {
    key_code,
    plus,
    pipe,
    dollar,
    question_mark,
    open_bracket,
    close_bracket,
    etc,
    open_brace,
    close_brace,
    exclamation_mark,
    star,
    minus,
    at_sign,
    string,
};

/// One token; `key` is meaningful for key-code tokens, `text` for strings.
struct token
{
    token_kind kind = token_kind::key_code;
    kiv::key_code key = kiv::key_code::a;
    std::string text;

    friend bool operator==(const token&, const token&) = default;
};

using token_list = std::vector<token>;

/// Splits a shortcut text into tokens. An unclosed "<" or "$" yields the empty
/// list; a name in angle brackets that the key-name table lacks yields no
/// token. A single character without a key name (a blank, "@", "=", ",")
/// throws std::out_of_range("bimap<>: invalid key"). Any thread.
token_list tokenize(std::string_view text);

} // namespace kiv::gesture
