#pragma once
// One plug-in slot of a channel's insert chain: the persistent object that is
// written with its channel, and through its node in the channel's inner graph
// the owner of the hosted plug-in. A plug-in that cannot be made is replaced
// by the pass-through "None", switched off, so that the song keeps the slot.
#include "model/document_child.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

namespace Audio {

class Channel;
class Context;

class Insert final : public Application::DocumentChild
{
public:
    static constexpr const char* viewType = "pluginEditor";

    /// Creates the plug-in from the description (a known plug-in, else a
    /// built-in by name, else the switched-off pass-through) and restores a
    /// non-empty base64 `state`. Throws Audio::Exception "Unable to load
    /// state" when the state cannot be decoded. Main thread.
    Insert(Application::uuid id, Channel* channel, const juce::PluginDescription& description, int inputs,
           int outputs, const std::string& state, Context& context);
    /// A new insert for a plug-in index (a known plug-in for 0 or more, a
    /// built-in for a negative index). Throws std::out_of_range for an index
    /// that names nothing.
    Insert(Channel* channel, int pluginIndex, Context& context);
    /// Takes its node out of the inner graph, which destroys the plug-in.
    ~Insert() override;

    int type() const override { return Application::ObjectType::insert; }
    /// "insert" with "inputs", "outputs", "fxState" and the "PLUGIN" description.
    std::unique_ptr<juce::XmlElement> write() const override;
    ConstChildren children() const override { return {}; }
    Children children() override { return {}; }
    Children weakChildren() override { return {}; }

    /// The hosted plug-in, or its substitute.
    juce::AudioProcessor* nativeResource() const noexcept { return plugin; }

    juce::AudioProcessor* plugin = nullptr;
    juce::PluginDescription description;
    int inputs;
    int outputs;
    /// The node in the channel's inner graph.
    std::uint32_t nodeId = 0xffffffffu;
    Context& context;
    juce::AudioProcessorGraph* innerGraph = nullptr;
    /// The slot plays; switched by the track panel. Not saved.
    std::atomic<bool> enabled { true };
};

/// Upper-cased plug-in names with " (VST)" or " (AU)" mapped to known-list
/// indices, and the built-ins' upper-cased names to -1 and -2.
std::map<std::string, int> third_party_plugin_name_to_id_map(const Context& context);

} // namespace Audio
