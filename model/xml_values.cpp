#include "model/xml_values.h"

#include "model/xml_depth.h"

#include <juce_core/juce_core.h>

#include <utf8.h>

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace Utility {

std::string double_text(double value)
{
    // Locale-independent: the user interface may switch the C locale to one
    // with a decimal comma.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 20);
    return std::string(text, result.ptr);
}

namespace {

/// The attribute's text trimmed of surrounding blanks and of a leading "+"; empty when absent.
template <class Name>
std::string trimmed(const juce::XmlElement& element, const Name& name)
{
    auto text = element.getStringAttribute(name).trim().toStdString();
    if (text.size() > 1 && text[0] == '+')
        text.erase(0, 1);
    return text;
}

template <class T>
bool parse_whole(const std::string& text, T& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

template <class Name>
double double_of(const juce::XmlElement& element, const Name& name, double fallback)
{
    const auto text = trimmed(element, name);
    if (text.empty())
        return fallback;
    double value = 0;
    if (!parse_whole(text, value) || !std::isfinite(value))
        return fallback;
    return value;
}

template <class Name>
std::int32_t int_of(const juce::XmlElement& element, const Name& name, std::int32_t fallback)
{
    const auto text = trimmed(element, name);
    if (text.empty())
        return fallback;
    std::int32_t value = 0;
    return parse_whole(text, value) ? value : fallback;
}

template <class Name>
bool bool_of(const juce::XmlElement& element, const Name& name, bool fallback)
{
    const auto text = trimmed(element, name);
    if (text.empty())
        return fallback;
    // The audio library's rule: true when the first character is 1, t or y in either case.
    const char first = text.front();
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

} // namespace

double read_double(const juce::XmlElement& element, const char* name, double fallback)
{
    return double_of(element, name, fallback);
}

double read_double(const juce::XmlElement& element, const juce::Identifier& name, double fallback)
{
    return double_of(element, name, fallback);
}

std::int32_t read_int(const juce::XmlElement& element, const char* name, std::int32_t fallback)
{
    return int_of(element, name, fallback);
}

std::int32_t read_int(const juce::XmlElement& element, const juce::Identifier& name, std::int32_t fallback)
{
    return int_of(element, name, fallback);
}

bool read_bool(const juce::XmlElement& element, const char* name, bool fallback)
{
    return bool_of(element, name, fallback);
}

bool read_bool(const juce::XmlElement& element, const juce::Identifier& name, bool fallback)
{
    return bool_of(element, name, fallback);
}

std::string read_text(const juce::XmlElement& element, const char* name)
{
    return element.getStringAttribute(name).toStdString();
}

std::string read_text(const juce::XmlElement& element, const juce::Identifier& name)
{
    return element.getStringAttribute(name).toStdString();
}

void write_double(juce::XmlElement& element, const juce::Identifier& name, double value)
{
    element.setAttribute(name, juce::String(double_text(value)));
}

void write_bool(juce::XmlElement& element, const juce::Identifier& name, bool value)
{
    element.setAttribute(name, value ? "1" : "0");
}

std::unique_ptr<juce::XmlElement> parse_xml(const void* data, std::size_t size, std::string* problem)
{
    const auto* begin = static_cast<const char*>(data);
    const auto* end = begin + size;
    // A byte order mark, as text editors write one, is no part of the XML.
    if (size >= 3 && std::memcmp(begin, "\xef\xbb\xbf", 3) == 0)
        begin += 3;
    std::string text;
    if (utf8::find_invalid(begin, end) == end)
        text.assign(begin, end);
    else
        utf8::replace_invalid(begin, end, std::back_inserter(text));
    // Processing instructions are blanked out: the parser loops for ever on one
    // that stands before text inside an element, and the song files need
    // none (their XML declaration is optional).
    for (auto at = text.find("<?"); at != std::string::npos; at = text.find("<?", at))
    {
        const auto close = text.find("?>", at + 2);
        const auto stop = close == std::string::npos ? text.size() : close + 2;
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(stop), ' ');
        at = stop;
    }
    if (const auto refusal = xml_refusal(text); !refusal.empty())
    {
        if (problem != nullptr)
            *problem = std::string(refusal);
        return nullptr;
    }
    auto root = juce::parseXML(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
    if (root == nullptr && problem != nullptr)
        *problem = "it is no well-formed XML";
    return root;
}

std::string_view raw_xml_refusal(const void* data, std::size_t size)
{
    std::string_view text(static_cast<const char*>(data), size);
    if (utf8::find_invalid(text.begin(), text.end()) != text.end())
        return "it is no valid UTF-8";
    if (text.substr(0, 3) == "\xef\xbb\xbf")
        text.remove_prefix(3);
    // The reader takes a leading declaration; any other instruction it may loop on.
    auto from = text.find_first_not_of(" \t\r\n");
    if (from != std::string_view::npos && text.compare(from, 5, "<?xml") == 0)
        from = text.find("?>", from);
    if (from != std::string_view::npos && text.find("<?", from) != std::string_view::npos)
        return "it holds a processing instruction";
    return xml_refusal(text);
}

std::unique_ptr<juce::XmlElement> parse_xml_text(const std::string& text)
{
    return parse_xml(text.data(), text.size());
}

std::unique_ptr<juce::XmlElement> xml_from_binary(const void* data, std::size_t size)
{
    constexpr std::uint32_t magic = 0x21324356;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const auto word = [bytes](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16
               | std::uint32_t(bytes[at + 3]) << 24;
    };
    if (data == nullptr || size <= 8 || word(0) != magic)
        return nullptr;
    const std::size_t length = std::min<std::size_t>(word(4), size - 8);
    return parse_xml(bytes + 8, length);
}

const juce::XmlElement* child_ignoring_case(const juce::XmlElement& element, const char* tag)
{
    for (const auto* child : element.getChildIterator())
        if (child->getTagName().equalsIgnoreCase(tag))
            return child;
    return nullptr;
}

const juce::XmlElement* child_ignoring_case(const juce::XmlElement& element, const juce::Identifier& tag)
{
    return child_ignoring_case(element, tag.toString().toRawUTF8());
}

} // namespace Utility
