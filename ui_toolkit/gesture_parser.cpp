#include "ui_toolkit/gesture_parser.h"

namespace kiv::gesture {

token_span rest(token_span tokens, std::size_t n) noexcept
{
    return n < tokens.size() ? tokens.subspan(n) : token_span();
}

namespace parsing {
namespace {

bool is(token_span tokens, std::size_t i, token_kind kind) noexcept
{
    return i < tokens.size() && tokens[i].kind == kind;
}

bool starts_chord(token_span tokens) noexcept
{
    return is(tokens, 0, token_kind::key_code) && is(tokens, 1, token_kind::plus);
}

// A group ends with its closing bracket or brace; a missing one is tolerated,
// so the token standing there, whatever it is, is dropped instead.
std::optional<parsed> group(token_span tokens, bool hide)
{
    auto inner = gesture(rest(tokens, 1));
    if (!inner)
        return std::nullopt;
    expr value = hide ? expr { expr::hidden { std::move(inner->value) } } : std::move(inner->value);
    return parsed { std::move(value), rest(inner->rest, 1) };
}

} // namespace

std::optional<parsed> gesture(token_span tokens)
{
    if (tokens.empty())
        return std::nullopt;
    auto left = starts_chord(tokens) ? compound(tokens) : sequence(tokens);
    if (!left || !is(left->rest, 0, token_kind::pipe))
        return left;
    auto right = gesture(rest(left->rest, 1));
    if (!right)
        return std::nullopt;
    return parsed { expr { expr::alternative { std::move(left->value), std::move(right->value) } }, right->rest };
}

std::optional<parsed> compound(token_span tokens)
{
    const auto after_plus = rest(tokens, 2);
    auto tail = starts_chord(after_plus) ? compound(after_plus) : repeated_atom(after_plus);
    if (!tail)
        return std::nullopt;
    return parsed { expr { expr::compound { tokens[0].key, std::move(tail->value) } }, tail->rest };
}

std::optional<parsed> repeated_atom(token_span tokens)
{
    if (tokens.empty())
        return std::nullopt;
    std::optional<parsed> atom;
    const token& first = tokens[0];
    switch (first.kind)
    {
    case token_kind::key_code:
        atom = parsed { expr { first.key }, rest(tokens, 1) };
        break;
    case token_kind::star:
        atom = parsed { expr { expr::any_key_code {} }, rest(tokens, 1) };
        break;
    case token_kind::string:
        atom = parsed { expr { first.text }, rest(tokens, 1) };
        break;
    case token_kind::open_bracket:
        atom = group(tokens, false);
        break;
    default:
        // Every other token opens a hidden group: '{E}', and alike '!E', '?E', '-E'.
        atom = group(tokens, true);
        break;
    }
    if (!atom || !is(atom->rest, 0, token_kind::etc))
        return atom;
    return parsed { expr { expr::repeated { std::move(atom->value) } }, rest(atom->rest, 1) };
}

bool continues_sequence(token_span tokens) noexcept
{
    return is(tokens, 0, token_kind::key_code) || is(tokens, 0, token_kind::open_bracket)
        || is(tokens, 0, token_kind::open_brace);
}

std::optional<parsed> sequence(token_span tokens)
{
    auto first = repeated_atom(tokens);
    if (!first || !continues_sequence(first->rest))
        return first;
    auto second = sequence(first->rest);
    if (!second)
        return std::nullopt;
    return parsed { expr { expr::sequential { std::move(first->value), std::move(second->value) } }, second->rest };
}

} // namespace parsing

std::optional<expr> parse(std::string_view text)
{
    const auto tokens = tokenize(text);
    auto result = parsing::gesture(tokens);
    if (!result)
        return std::nullopt;
    return std::move(result->value);
}

} // namespace kiv::gesture
