#include "model/xml_values.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(XmlValues, DoublesAreWrittenWithTwentySignificantDigits)
{
    struct Case { double value; const char* text; };
    for (const auto& c : { Case { 4.0, "4" }, Case { 0.5, "0.5" }, Case { 0.1, "0.10000000000000000555" }, Case { 120.0, "120" },
                           Case { 192.0, "192" }, Case { 1.0 / 3.0, "0.33333333333333331483" }, Case { -2.25, "-2.25" },
                           Case { 1e300, "1.0000000000000000525e+300" }, Case { 44100.0, "44100" }, Case { 0.0, "0" } })
        EXPECT_EQ(Utility::double_text(c.value), c.text);
}

TEST(XmlValues, ReadersGiveTheDefaultForMissingOrMalformedText)
{
    const auto element = juce::parseXML(juce::String(
        R"(<e d1="2.5" d2=" 7 " d3="x" d4="1e999" d5="nan" d6="+3" d7="0.5abc" i1="12" i2="-4" i3="12abc" i4="99999999999" i5="" b1="1" b2="0" b3="true" b4=" yes" b5="x"/>)"));
    ASSERT_NE(element, nullptr);
    struct DoubleCase { const char* name; double expected; };
    for (const auto& c : { DoubleCase { "d1", 2.5 }, DoubleCase { "d2", 7 }, DoubleCase { "d3", -1 }, DoubleCase { "d4", -1 },
                           DoubleCase { "d5", -1 }, DoubleCase { "d6", 3 }, DoubleCase { "d7", -1 }, DoubleCase { "none", -1 } })
        EXPECT_EQ(Utility::read_double(*element, c.name, -1.0), c.expected) << c.name;
    struct IntCase { const char* name; int expected; };
    for (const auto& c : { IntCase { "i1", 12 }, IntCase { "i2", -4 }, IntCase { "i3", 5 }, IntCase { "i4", 5 }, IntCase { "i5", 5 },
                           IntCase { "none", 5 } })
        EXPECT_EQ(Utility::read_int(*element, c.name, 5), c.expected) << c.name;
    struct BoolCase { const char* name; bool fallback; bool expected; };
    for (const auto& c : { BoolCase { "b1", false, true }, BoolCase { "b2", true, false }, BoolCase { "b3", false, true },
                           BoolCase { "b4", false, true }, BoolCase { "b5", true, false }, BoolCase { "none", true, true } })
        EXPECT_EQ(Utility::read_bool(*element, c.name, c.fallback), c.expected) << c.name;
}

TEST(XmlValues, TextThatIsNotUtf8IsRepairedBeforeParsing)
{
    // A lead byte promising more bytes than the text holds, right before a
    // close tag, made the audio library's parser read past the end.
    std::string text = "<a><b name=\"x\xf0\"/></a\xf4>";
    const auto element = Utility::parse_xml(text.data(), text.size());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getChildByName("b")->getStringAttribute("name"), juce::String::fromUTF8("x\xef\xbf\xbd"));

    const std::string valid = "<song name=\"Caf\xc3\xa9\"/>";
    EXPECT_EQ(Utility::parse_xml(valid.data(), valid.size())->getStringAttribute("name"), juce::String::fromUTF8("Caf\xc3\xa9"));
    // A processing instruction before text inside an element made the parser loop for ever.
    const std::string instruction = "<?xml version=\"1.0\"?><a x=\"1\"><?pi stuff?>text<b/></a>";
    const auto parsed = Utility::parse_xml(instruction.data(), instruction.size());
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->getStringAttribute("x"), "1");
    EXPECT_NE(parsed->getChildByName("b"), nullptr);
    EXPECT_EQ(Utility::parse_xml("", 0), nullptr);
    EXPECT_EQ(Utility::parse_xml("not xml", 7), nullptr);
    // A text editor may save the file with a byte order mark in front.
    const std::string marked = "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<song name=\"x\"/>";
    const auto unmarked = Utility::parse_xml(marked.data(), marked.size());
    ASSERT_NE(unmarked, nullptr);
    EXPECT_EQ(unmarked->getStringAttribute("name"), "x");
}

} // namespace
