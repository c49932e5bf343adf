#include "ui_toolkit/gesture_token.h"

#include "ui_toolkit/key_code_map.h"

#include <array>
#include <optional>

namespace kiv::gesture {
namespace {

// "." stands for "...": it takes itself and the two bytes after it, whatever they are.
constexpr std::size_t etc_length = 3;

bool single_token(char c, token_kind& kind)
{
    switch (c)
    {
    case '+': kind = token_kind::plus; return true;
    case '|': kind = token_kind::pipe; return true;
    case '?': kind = token_kind::question_mark; return true;
    case '(': kind = token_kind::open_bracket; return true;
    case ')': kind = token_kind::close_bracket; return true;
    case '{': kind = token_kind::open_brace; return true;
    case '}': kind = token_kind::close_brace; return true;
    case '!': kind = token_kind::exclamation_mark; return true;
    case '*': kind = token_kind::star; return true;
    case '-': kind = token_kind::minus; return true;
    default: return false;
    }
}

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The one-character names of the key-name table (the letters and digits),
// laid out by byte so that every item on every key event does not search the
// table for each of its characters.
class single_character_keys
{
public:
    single_character_keys()
    {
        for (const auto& [code, name] : key_code_map().left)
            if (name.size() == 1)
                keys_[static_cast<unsigned char>(name[0])] = code;
    }

    // Throws the table's own error for a character without a name.
    key_code at(char c) const
    {
        const auto key = keys_[static_cast<unsigned char>(c)];
        if (!key)
            return key_code_map().right.at(std::string(1, c));
        return *key;
    }

private:
    std::array<std::optional<key_code>, 256> keys_ {};
};

} // namespace

token_list tokenize(std::string_view text)
{
    const auto& names = key_code_map().right;
    static const single_character_keys characters;
    token_list tokens;
    tokens.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        token_kind kind {};
        if (single_token(c, kind))
        {
            tokens.push_back({ kind, {}, {} });
            ++i;
        }
        else if (c == '.')
        {
            tokens.push_back({ token_kind::etc, {}, {} });
            i += etc_length;
        }
        else if (c == '<')
        {
            const auto close = text.find('>', i);
            if (close == std::string_view::npos)
                return {};
            std::string name(text.substr(i, close - i + 1));
            for (char& ch : name)
                ch = ascii_lower(ch);
            // Unknown names vanish without a word, as shortcut texts have always been read.
            if (const auto found = names.find(name); found != names.end())
                tokens.push_back({ token_kind::key_code, found->second, {} });
            i = close + 1;
        }
        else if (c == '$')
        {
            const auto close = text.find('}', i + 1);
            if (close == std::string_view::npos)
                return {};
            // "${a->b}" and "$a->b}" both name the item path "a->b".
            auto begin = i + 1;
            if (begin < close && text[begin] == '{')
                ++begin;
            tokens.push_back({ token_kind::string, {}, std::string(text.substr(begin, close - begin)) });
            i = close + 1;
        }
        else
        {
            tokens.push_back({ token_kind::key_code, characters.at(ascii_lower(c)), {} });
            ++i;
        }
    }
    return tokens;
}

} // namespace kiv::gesture
