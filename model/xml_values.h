#pragma once
// Numbers in the song's XML: doubles as decimal text with 20 significant
// digits in general notation (4.0 is "4", 0.1 is "0.10000000000000000555"),
// booleans as "0" and "1", integers plain. The readers check what they read:
// a missing or malformed attribute gives the caller's default.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace juce { class Identifier; class XmlElement; }

namespace Utility {

/// A double as decimal text with 20 significant digits, general notation.
std::string double_text(double value);

/// The attribute as a finite double; `fallback` when absent, malformed or not finite.
double read_double(const juce::XmlElement& element, const char* name, double fallback);
/// The attribute as a decimal 32-bit integer; `fallback` when absent, malformed or out of range.
std::int32_t read_int(const juce::XmlElement& element, const char* name, std::int32_t fallback);
/// The attribute as a boolean: true when its first non-blank character is 1, t or y (either case); `fallback` when absent.
bool read_bool(const juce::XmlElement& element, const char* name, bool fallback);
/// The attribute's text, "" when absent.
std::string read_text(const juce::XmlElement& element, const char* name);
/// The same readers by a name of the song's table (model/xml_names.h), the
/// one its writers use.
double read_double(const juce::XmlElement& element, const juce::Identifier& name, double fallback);
std::int32_t read_int(const juce::XmlElement& element, const juce::Identifier& name, std::int32_t fallback);
bool read_bool(const juce::XmlElement& element, const juce::Identifier& name, bool fallback);
std::string read_text(const juce::XmlElement& element, const juce::Identifier& name);

/// Sets the attribute to double_text(value).
void write_double(juce::XmlElement& element, const juce::Identifier& name, double value);
/// Sets the attribute to "0" or "1".
void write_bool(juce::XmlElement& element, const juce::Identifier& name, bool value);

/// Parses the bytes of a song's XML file. Invalid UTF-8 becomes U+FFFD and
/// processing instructions become blanks first: the audio library's parser
/// reads past the end of text that is not valid UTF-8 and loops for ever on
/// some processing instructions. Null when the bytes are no XML, or when
/// xml_refusal refuses them (too deeply nested for the recursive parser);
/// `problem`, when given, then says why.
std::unique_ptr<juce::XmlElement> parse_xml(const void* data, std::size_t size, std::string* problem = nullptr);
/// Why the audio library's reader may not be given these bytes as they
/// stand, as the settings store reads its file: they are no valid UTF-8,
/// hold a processing instruction other than a leading XML declaration, or
/// xml_refusal refuses them. Empty when it may.
std::string_view raw_xml_refusal(const void* data, std::size_t size);
/// Parses XML text from outside (a setting's value) the same way.
std::unique_ptr<juce::XmlElement> parse_xml_text(const std::string& text);
/// The XML of a processor state blob in the audio library's layout (a magic
/// number, the text's length, the UTF-8 text), parsed as parse_xml does.
/// Null for any other blob.
std::unique_ptr<juce::XmlElement> xml_from_binary(const void* data, std::size_t size);

/// The first child whose tag equals `tag` ignoring letter case, or null.
const juce::XmlElement* child_ignoring_case(const juce::XmlElement& element, const char* tag);
const juce::XmlElement* child_ignoring_case(const juce::XmlElement& element, const juce::Identifier& tag);

} // namespace Utility
