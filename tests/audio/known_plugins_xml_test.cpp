#include "audio/known_plugins_xml.h"
#include "audio/plugin_name_repair.h"

#include <gtest/gtest.h>

namespace {

juce::PluginDescription plugin(const juce::String& name, const juce::String& format, const juce::String& file)
{
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = format;
    d.fileOrIdentifier = file;
    d.uniqueId = name.hashCode();
    return d;
}

std::vector<juce::String> names(const juce::KnownPluginList& list)
{
    std::vector<juce::String> result;
    for (const auto& d : list.getTypes())
        result.push_back(d.name);
    return result;
}

} // namespace

TEST(KnownPluginsXml, StoredListsReadBackInTheirOrderWithTheirBlacklist)
{
    juce::KnownPluginList original;
    original.addType(plugin("Comp", "VST3", "/usr/lib/vst3/ZamComp.vst3"));
    original.addType(plugin("Piano", "LV2", "http://drobilla.net/plugins/mda/Piano"));
    original.addType(plugin("Kars", "VST", "/usr/lib/vst/Kars-vst.so"));
    original.addToBlacklist("/usr/lib/vst/crashes.so");

    const auto text = Audio::known_plugins_text(original);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);

    juce::KnownPluginList restored;
    restored.addType(plugin("Stale", "VST", "/old.so"));
    Audio::read_known_plugins(restored, *juce::parseXML(juce::String(text)));
    EXPECT_EQ(names(restored), names(original)); // a plug-in index names the same plug-in after a restart
    EXPECT_EQ(restored.getTypes()[1].fileOrIdentifier, "http://drobilla.net/plugins/mda/Piano");
    EXPECT_EQ(restored.getBlacklistedFiles(), juce::StringArray("/usr/lib/vst/crashes.so"));
}

TEST(KnownPluginsXml, ReadsAnyCaseOfTheRootAndSkipsWhatIsNotADescription)
{
    const auto xml = juce::parseXML(R"(<knownplugins>
        <PLUGIN name="Piano" format="LV2" category="Instrument" manufacturer="mda" version="1" file="http://drobilla.net/plugins/mda/Piano" uniqueId="1" isInstrument="1" numInputs="0" numOutputs="2"/>
        <BLACKLISTED id="/usr/lib/vst/crashes.so" name="ignored"/>
        <NOTAPLUGIN/>
    </knownplugins>)");
    juce::KnownPluginList list;
    Audio::read_known_plugins(list, *xml);
    ASSERT_EQ(list.getNumTypes(), 1);
    EXPECT_EQ(list.getTypes()[0].name, "Piano");
    EXPECT_EQ(list.getBlacklistedFiles(), juce::StringArray("/usr/lib/vst/crashes.so"));
}

TEST(KnownPluginsXml, AnotherRootLeavesTheListEmpty)
{
    juce::KnownPluginList list;
    list.addType(plugin("Kars", "VST", "/usr/lib/vst/Kars-vst.so"));
    list.addToBlacklist("x");
    Audio::read_known_plugins(list, *juce::parseXML("<PROPERTIES><PLUGIN name=\"a\"/></PROPERTIES>"));
    EXPECT_EQ(list.getNumTypes(), 0);
    EXPECT_TRUE(list.getBlacklistedFiles().isEmpty());
}

TEST(KnownPluginsXml, NamesMisreadByteByByteAreDecodedAndRightNamesKept)
{
    // The bytes of a UTF-8 text taken one character each, as the LV2 host does.
    const auto misread = [](const char* utf8) {
        juce::String text;
        for (const char* p = utf8; *p != '\0'; ++p)
            text += juce::String::charToString(static_cast<juce::juce_wchar>(static_cast<unsigned char>(*p)));
        return text;
    };
    struct Case { juce::String stored, shown; };
    for (const auto& c : { Case { misread("\u03bc-Law Compressor"), juce::String::fromUTF8("\u03bc-Law Compressor") },
                           Case { misread("Caf\u00e9 \u2013 Delay"), juce::String::fromUTF8("Caf\u00e9 \u2013 Delay") },
                           Case { misread("\U0001F3B9 Keys"), juce::String::fromUTF8("\U0001F3B9 Keys") },
                           Case { "Plain Comp", "Plain Comp" },
                           // Right names: a lone Latin-1 letter, and text beyond Latin-1.
                           Case { juce::String::fromUTF8("Caf\u00e9"), juce::String::fromUTF8("Caf\u00e9") },
                           Case { juce::String::fromUTF8("\u03bc-Law"), juce::String::fromUTF8("\u03bc-Law") },
                           // Bytes that are not UTF-8 (an overlong form, a lone continuation) stay as they are.
                           Case { misread("\xc0\xaf"), misread("\xc0\xaf") },
                           Case { misread("a\x80"), misread("a\x80") } })
        EXPECT_EQ(Audio::repair_utf8_misread(c.stored), c.shown) << c.stored;

    // A list stored with misread names reads back decoded, in its order.
    juce::KnownPluginList original;
    auto ulaw = plugin(misread("\u03bc-Law Compressor"), "LV2", "http://plugin.org.uk/swh-plugins/uLaw");
    ulaw.manufacturerName = misread("Steve Harris \u00e9");
    original.addType(ulaw);
    original.addType(plugin("Kars", "VST", "/usr/lib/vst/Kars-vst.so"));
    juce::KnownPluginList restored;
    Audio::read_known_plugins(restored, *juce::parseXML(juce::String(Audio::known_plugins_text(original))));
    EXPECT_EQ(names(restored), (std::vector<juce::String> { "Kars", juce::String::fromUTF8("\u03bc-Law Compressor") }));
    EXPECT_EQ(restored.getTypes()[1].manufacturerName, juce::String::fromUTF8("Steve Harris \u00e9"));

    // The scan's repair replaces the entries where they stand.
    EXPECT_EQ(Audio::repair_known_plugin_texts(original), 1);
    EXPECT_EQ(names(original), names(restored));
    EXPECT_EQ(Audio::repair_known_plugin_texts(original), 0);
}
