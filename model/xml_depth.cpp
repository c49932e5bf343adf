#include "model/xml_depth.h"

namespace Utility {

namespace {

constexpr std::string_view deep = "its elements nest too deeply";
constexpr std::string_view malformed = "it is no well-formed XML";
constexpr std::string_view doctype = "it declares a document type";

/// Walks the text the way the audio library's reader does (its element,
/// attribute, entity and comment rules), without recursion, counting how
/// deeply the reader would recurse. Whatever the reader would take another
/// way than a well-formed document (a malformed attribute, an unknown
/// entity, a name outside ASCII, which it reads by the locale) is refused, so
/// that what is accepted nests exactly as measured.
class depth_scan
{
public:
    depth_scan(std::string_view text, std::size_t limit) : text_(text), limit_(limit) {}

    std::string_view run()
    {
        // The reader's text ends at the first NUL.
        if (text_.find('\0') != std::string_view::npos)
            return malformed;
        // Before the root: white space, comments, processing instructions.
        if (!skip_space())
            return malformed;
        if (at('<') && peek(1) == '!')
            return doctype;
        std::size_t depth = 0;
        if (const auto problem = element(depth); !problem.empty() || depth == 0)
            return problem;
        // Inside an element: its content, until the root's end tag.
        while (depth > 0)
        {
            if (!skip_space())
                return malformed;
            if (!at('<'))
            {
                if (const auto problem = text_block(); !problem.empty())
                    return problem;
                continue;
            }
            if (peek(1) == '/')
            {
                const auto close = text_.find('>', i_);
                if (close == std::string_view::npos)
                    return malformed;
                i_ = close + 1;
                --depth;
            }
            else if (text_.compare(i_, 9, "<![CDATA[") == 0)
            {
                const auto close = text_.find("]]>", i_ + 9);
                if (close == std::string_view::npos)
                    return malformed;
                i_ = close + 3;
            }
            else if (peek(1) == '!')
                return doctype;
            else if (const auto problem = element(depth); !problem.empty())
                return problem;
        }
        return {};
    }

private:
    bool at(char c) const noexcept { return i_ < text_.size() && text_[i_] == c; }
    char peek(std::size_t ahead) const noexcept { return i_ + ahead < text_.size() ? text_[i_ + ahead] : '\0'; }

    static bool space(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool name_char(char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == ':' || c == '.';
    }

    /// White space, comments and processing instructions, as the reader skips
    /// them between tags and inside them; false at the end of the text or in
    /// an unterminated comment.
    bool skip_space()
    {
        for (;;)
        {
            while (i_ < text_.size() && space(text_[i_]))
                ++i_;
            if (i_ >= text_.size())
                return false;
            std::string_view close;
            if (text_.compare(i_, 4, "<!--") == 0)
                close = "-->";
            else if (text_.compare(i_, 2, "<?") == 0)
                close = "?>";
            else
                return true;
            // A comment's end is looked for after its "<!--", as the reader
            // does: "<!-->" opens one, it does not close it.
            const auto end = text_.find(close, i_ + (close == "-->" ? 4 : 2));
            if (end == std::string_view::npos)
                return false;
            i_ = end + close.size();
        }
    }

    /// One entity at '&': the five named ones (any case) or a character reference.
    bool entity()
    {
        ++i_;
        for (const std::string_view name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            bool same = i_ + name.size() <= text_.size();
            for (std::size_t k = 0; same && k < name.size(); ++k)
            {
                const char c = text_[i_ + k], wanted = name[k];
                same = c == wanted || (wanted >= 'a' && wanted <= 'z' && c == wanted - ('a' - 'A'));
            }
            if (same)
            {
                i_ += name.size();
                return true;
            }
        }
        if (!at('#'))
            return false;
        ++i_;
        const bool hex = at('x') || at('X');
        if (hex)
            ++i_;
        std::size_t digits = 0;
        for (; i_ < text_.size() && text_[i_] != ';'; ++i_, ++digits)
        {
            const char c = text_[i_];
            const bool digit = (c >= '0' && c <= '9') || (hex && ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'));
            if (!digit || digits >= (hex ? 8u : 12u))
                return false;
        }
        if (digits == 0 || !at(';'))
            return false;
        ++i_;
        return true;
    }

    /// Text between tags, up to the next tag; comments inside it are skipped.
    std::string_view text_block()
    {
        while (i_ < text_.size())
        {
            const char c = text_[i_];
            if (c == '<')
            {
                if (text_.compare(i_, 4, "<!--") != 0)
                    return {};
                const auto end = text_.find("-->", i_ + 4);
                if (end == std::string_view::npos)
                    return malformed;
                i_ = end + 3;
            }
            else if (c == '&')
            {
                if (!entity())
                    return malformed;
            }
            else if (c == '\0')
                return malformed;
            else
                ++i_;
        }
        return malformed; // the document ends inside an element
    }

    /// A tag at '<': its name and attributes; an opening tag deepens `depth`.
    std::string_view element(std::size_t& depth)
    {
        if (!at('<'))
            return malformed;
        ++i_;
        const auto name = i_;
        while (i_ < text_.size() && name_char(text_[i_]))
            ++i_;
        if (i_ == name)
            return malformed;
        for (;;)
        {
            if (!skip_space())
                return malformed;
            const char c = text_[i_];
            if (c == '/' && peek(1) == '>')
            {
                i_ += 2;
                return {};
            }
            if (c == '>')
            {
                ++i_;
                return ++depth > limit_ ? deep : std::string_view {};
            }
            if (!name_char(c))
                return malformed;
            while (i_ < text_.size() && name_char(text_[i_]))
                ++i_;
            if (!skip_space() || !at('='))
                return malformed;
            ++i_;
            if (!skip_space() || !(at('"') || at('\'')))
                return malformed;
            const char quote = text_[i_++];
            for (;;)
            {
                if (i_ >= text_.size() || text_[i_] == '\0')
                    return malformed;
                if (text_[i_] == quote)
                {
                    ++i_;
                    break;
                }
                if (text_[i_] == '&')
                {
                    if (!entity())
                        return malformed;
                }
                else
                    ++i_;
            }
            // Attributes stand apart: the reader takes one that follows a
            // value at once for a nameless one.
            if (i_ < text_.size() && !space(text_[i_]) && text_[i_] != '/' && text_[i_] != '>' && text_[i_] != '<')
                return malformed;
        }
    }

    std::string_view text_;
    std::size_t limit_;
    std::size_t i_ = 0;
};

} // namespace

std::string_view xml_refusal(std::string_view text, std::size_t limit) noexcept
{
    return depth_scan(text, limit).run();
}

} // namespace Utility
