#pragma once
// One plug-in slot of a channel's insert chain: the persistent object that is
// written with its channel, and through its node in the channel's inner graph
// the owner of the hosted plug-in. A plug-in that cannot be made is replaced
// by the pass-through "None", switched off, so that the song keeps the slot.
#include "model/document_child.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Audio {

class Channel;
class Context;
class insert_processor;

/// What an insert shares with its node on the audio thread. The node may run
/// once more after the insert is gone (the graph frees removed nodes later),
/// so it holds this, never the insert.
struct InsertSlotState
{
    /// The slot plays (true) or is bypassed.
    std::atomic<bool> enabled { true };
    /// Set by the audio thread once the switched-off plug-in has had its last
    /// block (the notes-off burst) and is idle.
    std::atomic<bool> idleAfterSwitchOff { false };
    /// A switched-off instrument slot is silent; an effect slot passes through.
    bool isInstrument = false;
};

class Insert final : public Application::DocumentChild, private juce::Timer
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

    /// Main thread: switches the slot on or off. The plug-in is prepared
    /// again here before it plays, and released here once its last block after
    /// a switch-off (which ends its notes) has run, not on the audio thread.
    void setEnabled(bool on);
    /// Main thread: releases a switched-off plug-in whose last block has run;
    /// a timer calls it shortly after a switch-off.
    void finishSwitchingOff();
    /// Whether the plug-in is the substitute for one that could not be made.
    bool isSubstitute() const noexcept { return substitute_; }

    juce::AudioProcessor* plugin = nullptr;
    juce::PluginDescription description;
    int inputs;
    int outputs;
    /// The node in the channel's inner graph.
    std::uint32_t nodeId = 0xffffffffu;
    Context& context;
    juce::AudioProcessorGraph* innerGraph = nullptr;

private:
    void timerCallback() override { finishSwitchingOff(); }

    std::shared_ptr<InsertSlotState> slot_ = std::make_shared<InsertSlotState>();
    /// The node's processor, which prepares and releases the plug-in; it
    /// lives as long as the node, which the insert outlives.
    insert_processor* slotProcessor_ = nullptr;
    bool releasedBySwitchOff_ = false;
    bool substitute_ = false;
    /// The saved state of a plug-in that could not be made, written back unchanged.
    std::string savedState_;

public:
    /// The slot plays; switched through setEnabled. Not saved.
    std::atomic<bool>& enabled = slot_->enabled;
};

/// Closes the editor windows of a processor that is about to go; installed by
/// the views that open such windows (the engine knows none). Main thread.
extern std::function<void(const juce::AudioProcessor*)> close_editor_windows;

/// Upper-cased plug-in names with their format (" (VST)", " (VST3)", " (LV2)")
/// mapped to known-list indices, so that one plug-in in two formats is two
/// entries, and the built-ins' upper-cased names to -1 and -2.
std::map<std::string, int> third_party_plugin_name_to_id_map(const Context& context);

} // namespace Audio
