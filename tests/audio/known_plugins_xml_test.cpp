#include "audio/known_plugins_xml.h"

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
