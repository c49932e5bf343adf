#pragma once
// How deeply the elements of an XML text nest, found without recursion. The
// audio library's XML reader (and every XmlElement walk after it: copying,
// writing, destroying) recurses once per level, so a text nested tens of
// thousands of levels deep overflows the stack. Every XML read from outside
// is measured first and refused beyond a depth far above any real file.
#include <cstddef>
#include <string_view>

namespace Utility {

/// The deepest nesting any XML the application reads may have.
inline constexpr std::size_t max_xml_depth = 256;

/// Why the text may not be parsed: empty when it is well-formed as the
/// reader reads it, its elements nest at most `limit` levels and it holds no
/// document type declaration (our files have none, and a declared entity
/// could hold elements this scan does not see). A malformed text is refused
/// too: the reader goes on through it in ways of its own (a broken attribute
/// ends its tag, an unknown entity swallows the text up to the next ';'), so
/// only a well-formed one nests as measured. Any thread.
std::string_view xml_refusal(std::string_view text, std::size_t limit = max_xml_depth) noexcept;

} // namespace Utility
