#include "model/xml_depth.h"

namespace Utility {

namespace {

bool startsAt(std::string_view text, std::size_t at, std::string_view prefix) noexcept
{
    return text.compare(at, prefix.size(), prefix) == 0;
}

/// The position after the first `close` from `at`, or the end of the text.
std::size_t after(std::string_view text, std::size_t at, std::string_view close) noexcept
{
    const auto found = text.find(close, at);
    return found == std::string_view::npos ? text.size() : found + close.size();
}

/// The position after the '>' that ends the tag opened at `at`, and whether
/// it closes itself. Comments and processing instructions inside the tag are
/// skipped as the reader skips them, quoted values whole.
std::size_t endOfTag(std::string_view text, std::size_t at, bool& selfClosing) noexcept
{
    selfClosing = false;
    char last = 0;
    for (std::size_t i = at + 1; i < text.size();)
    {
        const char c = text[i];
        if (c == '>')
        {
            selfClosing = last == '/';
            return i + 1;
        }
        if (startsAt(text, i, "<!--"))
            i = after(text, i + 4, "-->");
        else if (startsAt(text, i, "<?"))
            i = after(text, i + 2, "?>");
        else if (c == '"' || c == '\'')
        {
            const auto close = text.find(c, i + 1);
            i = close == std::string_view::npos ? text.size() : close + 1;
        }
        else
            ++i;
        last = c;
    }
    return text.size();
}

} // namespace

std::string_view xml_refusal(std::string_view text, std::size_t limit) noexcept
{
    std::size_t depth = 0;
    for (std::size_t i = text.find('<'); i < text.size(); i = text.find('<', i))
    {
        if (startsAt(text, i, "<!--"))
            i = after(text, i + 4, "-->");
        else if (startsAt(text, i, "<![CDATA["))
            i = after(text, i + 9, "]]>");
        else if (startsAt(text, i, "<?"))
            i = after(text, i + 2, "?>");
        else if (startsAt(text, i, "<!"))
            return "it declares a document type";
        else if (startsAt(text, i, "</"))
        {
            if (depth > 0)
                --depth;
            i = after(text, i + 2, ">");
        }
        else
        {
            bool selfClosing = false;
            i = endOfTag(text, i, selfClosing);
            if (!selfClosing && ++depth > limit)
                return "its elements nest too deeply";
        }
    }
    return {};
}

} // namespace Utility
