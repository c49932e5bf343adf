#include "audio/context.h"

#include "application/document.h"
#include "application/settings.h"
#include "audio/graph_changes.h"
#include "audio/known_plugins_xml.h"
#include "audio/plugin_formats.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "audio/transport.h"
#include "audio/transport_processor.h"
#include "base/resident_memory.h"
#include "model/settings_keys.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace Audio {

namespace {

constexpr const char* currentDeviceKey = "currentAudioDevice";
constexpr const char* preferredDeviceKey = Utility::settings_keys::preferredAudioDevice;

std::pair<int, int> systemMidiDevices()
{
    return { juce::MidiInput::getAvailableDevices().size(), juce::MidiOutput::getAvailableDevices().size() };
}

// Shared by every Context of the process, so a rebuilt Context does not take
// the devices it finds for a change.
std::optional<std::pair<int, int>> rememberedMidiDevices;

bool hasOutput(juce::AudioIODevice* device)
{
    return device != nullptr && !device->getOutputChannelNames().isEmpty();
}

} // namespace

Context::Context(const juce::XmlElement* deviceState, const juce::XmlElement* pluginList, juce::File crashedPlugins)
    : crashedPluginsFile(std::move(crashedPlugins)),
      watchHooks { systemMidiDevices, [this] { silenceMidiTracks(); }, {} },
      watchTimer(ns::async_repeating(watchPeriod, [this] {
          check_stale_midi_inputs();
          keepAudioResident_();
      }))
{
    add_plugin_formats(formatManager, [this] { return scanSampleRate_(); });
    openDevice_(deviceState);
    keepAudioResident_();
    storeCurrentDeviceName_();
    if (pluginList != nullptr)
        read_known_plugins(knownPlugins, *pluginList);
}

Context::Context(NoDevice options)
    : stereoPool(options.poolChunks, options.poolBuffers), watchHooks { systemMidiDevices, [this] { silenceMidiTracks(); }, {} }
{
    add_plugin_formats(formatManager, [this] { return scanSampleRate_(); });
}

Context::~Context()
{
    watchTimer = {};
    deviceManager.removeAudioCallback(&sequencer);
}

double Context::scanSampleRate_() const
{
    // The scan's thread reads the rate the callback was started with, or
    // before it starts the opened device's, never the device itself.
    if (const double rate = sequencer.sampleRate(); rate > 0.0)
        return rate;
    if (const double rate = openedDeviceRate_.load(); rate > 0.0)
        return rate;
    return Transport::defSampleRate.load();
}

double Context::deviceSampleRate() const
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
        return device->getCurrentSampleRate();
    if (const double rate = sequencer.sampleRate(); rate > 0.0)
        return rate;
    return Transport::defSampleRate.load();
}

int Context::deviceBlockSize() const
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
        return device->getCurrentBufferSizeSamples();
    if (const int block = sequencer.blockSize(); block > 0)
        return block;
    return 512;
}

void Context::waitForBlockBoundary()
{
    const juce::ScopedLock lock(sequencer.lock);
}

void Context::withCallbackLock(const std::function<void()>& f)
{
    const juce::ScopedLock lock(sequencer.lock);
    f();
}

void Context::silenceMidiTracks()
{
    const Transport* current = sequencer.transport.load();
    Application::Document* song = current != nullptr ? current->song() : nullptr;
    if (song == nullptr)
        return;
    std::lock_guard guard(song->tracks.mutex);
    for (const auto& track : song->tracks.items())
        if (track->trackType() == Track::instrument || track->trackType() == Track::midi)
            if (TrackProcessor* processor = track->processor())
                processor->requestAllNotesOff();
}

double Context::Host::currentDeviceSampleRate() const
{
    auto* device = context_.deviceManager.getCurrentAudioDevice();
    return device != nullptr ? device->getCurrentSampleRate() : context_.sequencer.sampleRate();
}

TransportHost::ProcessorNode Context::Host::addTransportProcessor(Transport& transport)
{
    auto processor = std::make_unique<TransportProcessor>(transport);
    auto* raw = processor.get();
    const GraphChanges changes(context_.graph);
    const auto node = context_.graph.addNode(std::move(processor), {}, GraphChanges::queued);
    return { node->nodeID.uid, raw };
}

void Context::Host::removeTransportProcessor(std::uint32_t nodeId)
{
    auto& graph = context_.graph;
    const juce::AudioProcessorGraph::NodeID id { nodeId };
    if (auto* node = graph.getNodeForId(id))
        if (auto* processor = dynamic_cast<TransportProcessor*>(node->getProcessor()))
            processor->detach();
    // The render sequence the audio thread holds may run the node once more;
    // after this boundary it no longer reaches the transport.
    context_.waitForBlockBoundary();
    const GraphChanges changes(graph);
    graph.removeNode(id, GraphChanges::queued);
}

void Context::keepAudioResident_()
{
    // The device's own library is loaded once it opens; plug-ins load later.
    platform::keep_audio_code_resident();
    if (const int segments = stereoPool.chunkPool.segmentCount(); segments != residentPoolSegments_)
    {
        stereoPool.chunkPool.forEachSegment([](const void* storage, std::size_t bytes) { platform::keep_resident(storage, bytes); });
        stereoPool.bufferPool.forEachSegment([](const void* storage, std::size_t bytes) { platform::keep_resident(storage, bytes); });
        residentPoolSegments_ = segments;
    }
    if (const void* stack = sequencer.audioThreadStack(); stack != nullptr && stack != residentAudioStack_)
        if (platform::keep_stack_resident(stack))
            residentAudioStack_ = stack;
}

void Context::openDevice_(const juce::XmlElement* deviceState)
{
    // The error texts are not shown: what matters is whether an output opened.
    deviceManager.initialise(channelsNeeded, channelsNeeded, deviceState, true);
    if (!hasOutput(deviceManager.getCurrentAudioDevice()))
        deviceManager.initialise(channelsNeeded, channelsNeeded, nullptr, true);
    if (deviceManager.getCurrentAudioDevice() == nullptr)
        throw std::runtime_error(noOutputDeviceMessage);
    openedDeviceRate_.store(deviceManager.getCurrentAudioDevice()->getCurrentSampleRate());
    tell_vst2_plugins_the_rate(openedDeviceRate_.load());
}

void Context::storeCurrentDeviceName_()
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
        Application::settings::save_string(currentDeviceKey, device->getName().toStdString());
}

std::vector<juce::String> Context::outputDeviceNames_()
{
    std::vector<juce::String> names;
    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        type->scanForDevices();
        for (const auto& name : type->getDeviceNames(false))
            names.push_back(name);
    }
    return names;
}

void Context::check_stale_midi_inputs()
{
    const auto counts = watchHooks.countMidiDevices ? watchHooks.countMidiDevices() : systemMidiDevices();
    if (!rememberedMidiDevices)
        rememberedMidiDevices = counts;
    if (counts == *rememberedMidiDevices)
        return;

    // A device that went away may have left notes hanging on the instruments.
    if (watchHooks.silenceMidiTracks)
        watchHooks.silenceMidiTracks();
    if (deviceManager.getCurrentAudioDevice() == nullptr)
        return; // not remembered: the next tick tries again

    const juce::String preferred(Application::settings::load_string(preferredDeviceKey));
    const juce::String current(Application::settings::load_string(currentDeviceKey));
    auto setup = deviceManager.getAudioDeviceSetup();
    const auto names = outputDeviceNames_();
    const bool currentMissing = std::find(names.begin(), names.end(), current) == names.end();
    const bool preferredPresent = std::find(names.begin(), names.end(), preferred) != names.end();
    if (preferredPresent)
        setup.outputDeviceName = setup.inputDeviceName = preferred;

    const auto change = [&] {
        if (currentMissing)
            deviceManager.initialise(channelsNeeded, channelsNeeded, nullptr, true);
        else if (preferredPresent)
            deviceManager.setAudioDeviceSetup(setup, true);
        storeCurrentDeviceName_();
    };
    if (watchHooks.applyAudioChanges)
        watchHooks.applyAudioChanges(change);
    else
        change();

    rememberedMidiDevices = counts;
}

} // namespace Audio
