#include "audio/context.h"

#include "application/settings.h"
#include "audio/known_plugins_xml.h"
#include "audio/plugin_formats.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace Audio {

namespace {

constexpr const char* currentDeviceKey = "currentAudioDevice";
constexpr const char* preferredDeviceKey = "preferredAudioDevice";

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
      watchHooks { systemMidiDevices, {}, {} },
      watchTimer(ns::async_repeating(watchPeriod, [this] { check_stale_midi_inputs(); }))
{
    add_plugin_formats(formatManager);
    openDevice_(deviceState);
    storeCurrentDeviceName_();
    if (pluginList != nullptr)
        read_known_plugins(knownPlugins, *pluginList);
}

Context::~Context()
{
    watchTimer = {};
}

void Context::openDevice_(const juce::XmlElement* deviceState)
{
    // The error texts are not shown: what matters is whether an output opened.
    deviceManager.initialise(channelsNeeded, channelsNeeded, deviceState, true);
    if (!hasOutput(deviceManager.getCurrentAudioDevice()))
        deviceManager.initialise(channelsNeeded, channelsNeeded, nullptr, true);
    if (deviceManager.getCurrentAudioDevice() == nullptr)
        throw std::runtime_error(noOutputDeviceMessage);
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
