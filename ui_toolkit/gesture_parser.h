#pragma once
// The grammar of shortcut texts. A chord takes one key on its left and one
// repeated atom (or a further chord) on its right; "..." applies to the atom
// before it; sequences bind tighter than alternatives; both nest to the right.
// Nothing is cached: callers parse afresh whenever they need a tree.
#include "ui_toolkit/gesture_expr.h"
#include "ui_toolkit/gesture_token.h"

#include <optional>
#include <span>
#include <string_view>

namespace kiv::gesture {

/// The tree of a shortcut text, or nothing: for the empty text, a text whose
/// tokens all vanished, an unclosed "<" or "$", and a text that ends where an
/// operand is needed (after "+", "|", "(" or another group opener). Tokens
/// left after the expression are ignored. Throws the key-name table's
/// std::out_of_range for a single character without a key name. Any thread.
std::optional<expr> parse(std::string_view text);

using token_span = std::span<const token>;

/// The tokens from index n to the end; empty when n is at or past the end.
token_span rest(token_span tokens, std::size_t n) noexcept;

/// The steps of the grammar. Each answers the expression it read and the
/// tokens after it, or nothing when the tokens run out where an operand is
/// needed; none reads past the end of its tokens.
namespace parsing {

struct parsed
{
    expr value;
    token_span rest;
};

/// A whole gesture: a chord or a sequence, then optionally "|" and a gesture.
std::optional<parsed> gesture(token_span tokens);
/// A chord; the tokens start with a key and a plus.
std::optional<parsed> compound(token_span tokens);
/// One atom (a key, "*", a string, a group), with an optional "..." after it.
std::optional<parsed> repeated_atom(token_span tokens);
/// True when the tokens continue a sequence: a key, "(" or "{" comes next.
bool continues_sequence(token_span tokens) noexcept;
/// One or more repeated atoms in a row, nested to the right.
std::optional<parsed> sequence(token_span tokens);

} // namespace parsing
} // namespace kiv::gesture
