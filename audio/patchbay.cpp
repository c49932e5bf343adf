#include "audio/patchbay.h"

#include "application/document.h"
#include "application/settings.h"
#include "audio/automation_track_processor.h"
#include "audio/cable.h"
#include "audio/channel_strip_processor.h"
#include "audio/connect_terminals.h"
#include "audio/context.h"
#include "audio/graph_changes.h"
#include "audio/midi_ports.h"
#include "audio/midi_terminal_processor.h"
#include "audio/mixer.h"
#include "audio/suspended_graph.h"
#include "audio/terminal_names.h"
#include "audio/transport.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace Audio {

namespace {

using NodeID = juce::AudioProcessorGraph::NodeID;
using Connection = juce::AudioProcessorGraph::Connection;
using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;

constexpr const char* patchbayName = "Patchbay";
/// Room for the MIDI events of one block at a hardware input, reserved off the audio thread.
constexpr std::size_t eventReserve = 1024;

Mixer* mixerOf(const Cable& cable)
{
    const Application::Object* array = cable.parent();
    return array != nullptr ? dynamic_cast<Mixer*>(array->parent()) : nullptr;
}

bool ownedByChannel(const Terminal* terminal)
{
    const Connectable* owner = terminal != nullptr ? terminal->owner() : nullptr;
    return owner != nullptr && owner->type() == Application::ObjectType::channel;
}

Terminal* named(TerminalBay& bay, const std::string& name)
{
    for (auto& terminal : bay)
        if (terminal->name() == name)
            return terminal.get();
    return nullptr;
}

void setVolume(Cable& cable, float volume)
{
    cable.volume = volume;
    if (cable.source == nullptr || cable.destination == nullptr || cable.context == nullptr)
        return;
    if (auto* node = cable.context->graph.getNodeForId(NodeID { cable.gainNodeId }))
        if (auto* gain = dynamic_cast<ChannelStripProcessor*>(node->getProcessor()))
            gain->setParameterValue(ChannelStripProcessor::volumeParameter, volume);
}

} // namespace

Patchbay::Patchbay(Context& context)
    : Connectable(genIdFromUrl(Application::Object::root, patchbayName), patchbayName, Application::Object::root,
                  GenerateId::fromUrl, context)
{
    registerOldId(this, genOldIdFromName((Application::Object::root != nullptr ? Application::Object::root->url()
                                                                                 : std::string())
                                         + "/" + patchbayName));
    context.graph.setPlayHead(&Transport::playHead);
    // The device watch changes devices inside this transaction from now on.
    // An exception must not leave the watch's timer; it is told instead.
    context.watchHooks.applyAudioChanges = [this](const std::function<void()>& change) {
        try
        {
            apply_audio_changes(change);
        }
        catch (const std::exception& error)
        {
            failed(error.what());
        }
    };
}

Patchbay::~Patchbay()
{
    context.watchHooks.applyAudioChanges = nullptr;
    context.deviceManager.removeAudioCallback(&context.sequencer);
    context.sequencer.setProcessor(nullptr);
    const SuspendedGraph suspended(context.graph);
    const GraphChanges changes(context.graph);
    takeOutHardware_();
}

void Patchbay::reset()
{
    apply_audio_changes([] {});
}

void Patchbay::addMixer(Mixer& mixer)
{
    if (std::find(mixers_.begin(), mixers_.end(), &mixer) == mixers_.end())
        mixers_.push_back(&mixer);
}

void Patchbay::removeMixer(Mixer& mixer)
{
    mixers_.erase(std::remove(mixers_.begin(), mixers_.end(), &mixer), mixers_.end());
}

Terminal* Patchbay::master() noexcept
{
    for (auto& terminal : audioOutputs)
        if (terminal->hwIoIx < 0)
            return terminal.get();
    return nullptr;
}

Terminal* Patchbay::allMidiInputs() noexcept
{
    return midiInputs.empty() ? nullptr : &midiInputs[midiInputs.size() - 1];
}

juce::PropertiesFile& Patchbay::userNamesStore()
{
    if (juce::PropertiesFile* settings = Application::settings::user_if_open())
        return *settings;
    static juce::PropertiesFile memory(juce::File(), [] {
        juce::PropertiesFile::Options options;
        options.doNotSave = true;
        return options;
    }());
    return memory;
}

UserHardwareNames::Entry Patchbay::userOverride(const std::string& defaultName)
{
    return UserHardwareNames(userNamesStore()).get(defaultName);
}

void Patchbay::userOverride(const std::string& defaultName, const std::string& name)
{
    UserHardwareNames(userNamesStore()).setName(defaultName, name);
}

void Patchbay::userOverride(const std::string& defaultName, bool enabled)
{
    UserHardwareNames(userNamesStore()).setEnabled(defaultName, enabled);
}

std::string display_name(const Terminal& terminal)
{
    const Connectable* owner = terminal.owner();
    if (owner != nullptr && owner->type() == Application::ObjectType::patchbay)
        return Patchbay::userOverride(terminal.name()).name;
    return terminal.name();
}

Cable* Patchbay::connect_(Mixer& mixer, Terminal* source, Terminal* destination, std::string sourceName,
                          std::string destinationName)
{
    if (songHooks.connectTerminals)
        return songHooks.connectTerminals(mixer, source, destination, std::move(sourceName), std::move(destinationName));
    return connect_terminals(mixer, source, destination, std::move(sourceName), std::move(destinationName));
}

Patchbay::RelinkRecords Patchbay::takeOutHardware_()
{
    RelinkRecords records;
    std::vector<Cable*> dropped;
    TerminalBay* const bays[relinkLists] = { &audioInputs, &audioOutputs, &midiInputs, &midiOutputs };
    for (int list = 0; list < relinkLists; ++list)
        for (auto& terminal : *bays[list])
            for (Cable* cable : terminal->cables)
            {
                if (std::find(dropped.begin(), dropped.end(), cable) != dropped.end())
                    continue;
                dropped.push_back(cable);
                const bool inputSide = list == audioInputList || list == midiInputList;
                Terminal* channelEnd = inputSide ? cable->destination : cable->source;
                if (ownedByChannel(channelEnd))
                    records[static_cast<std::size_t>(list)].push_back(
                        { mixerOf(*cable), terminal->name(), channelEnd, cable->currentVolume() });
            }
    for (Cable* cable : dropped)
        if (Mixer* mixer = mixerOf(*cable))
            mixer->disconnect(cable);

    for (TerminalBay* bay : bays)
        while (!bay->empty())
            bay->take((*bay)[bay->size() - 1]);
    for (std::uint32_t* node : { &audioInputNode, &audioOutputNode, &midiOutputNode })
    {
        if (*node != noNode)
            context.graph.removeNode(NodeID { *node }, GraphChanges::queued);
        *node = noNode;
    }
    return records;
}

Terminal& Patchbay::addAudioTerminal_(TerminalBay& bay, const std::string& name, bool isInput, std::vector<int> pins,
                                      int hwIoIx)
{
    auto made = std::make_unique<Terminal>(bay, static_cast<int>(bay.size()), Terminal::audio, isInput,
                                           std::move(pins), hwIoIx, context);
    made->nodeId = isInput ? audioInputNode : audioOutputNode;
    made->setName(name);
    Terminal& terminal = bay.adopt(std::move(made));
    terminal.inlineName = Midi::hardware_input_t::pack(display_name(terminal));
    return terminal;
}

void Patchbay::buildAudio_(std::vector<std::string>&)
{
    auto& graph = context.graph;
    auto* device = context.deviceManager.getCurrentAudioDevice();
    int inputs = 0;
    int outputs = 0;
    int activeInputs = 0;
    int activeOutputs = 0;
    if (device != nullptr)
    {
        Transport::defSampleRate.store(device->getCurrentSampleRate());
        inputs = device->getInputChannelNames().size();
        outputs = device->getOutputChannelNames().size();
        activeInputs = device->getActiveInputChannels().countNumberOfSetBits();
        activeOutputs = device->getActiveOutputChannels().countNumberOfSetBits();
    }
    else if (context.sequencer.sampleRate() > 0.0)
    {
        // A device that the caller drives itself (an offline engine): its
        // channels are those the device callback was started with.
        inputs = activeInputs = context.sequencer.numInputChannels();
        outputs = activeOutputs = context.sequencer.numOutputChannels();
    }
    else
        return;
    // The I/O nodes take their channel counts from the graph.
    graph.setPlayConfigDetails(activeInputs, activeOutputs, context.deviceSampleRate(), context.deviceBlockSize());
    audioInputNode = graph.addNode(std::make_unique<IO>(IO::audioInputNode), {}, GraphChanges::queued)->nodeID.uid;
    audioOutputNode = graph.addNode(std::make_unique<IO>(IO::audioOutputNode), {}, GraphChanges::queued)->nodeID.uid;
    context.sequencer.setProcessor(&graph);
    if (device != nullptr)
        context.deviceManager.addAudioCallback(&context.sequencer);

    const auto enabled = [](const std::string& name) { return userOverride(name).enabled; };
    const auto count = [](const TerminalBay& bay) { return static_cast<int>(bay.size()); };
    for (int i = 0; i < inputs; ++i)
    {
        const auto name = patchbayTermName(count(audioInputs), CableType::mono, Terminal::audio, true, i, context);
        if (enabled(name))
            addAudioTerminal_(audioInputs, name, true, { i }, i);
    }
    for (int i = 0; i < inputs; i += 2)
    {
        const auto name = patchbayTermName(count(audioInputs), CableType::stereo, Terminal::audio, true, i, context);
        if (enabled(name))
            addAudioTerminal_(audioInputs, name, true, { i, i + 1 }, i);
    }
    for (int i = 0; i < outputs; i += 2)
    {
        const auto name = patchbayTermName(count(audioOutputs), CableType::stereo, Terminal::audio, false, i, context);
        if (!enabled(name))
            continue;
        if (!audioOutputs.empty())
        {
            addAudioTerminal_(audioOutputs, name, false, { i, i + 1 }, i);
            continue;
        }
        // The master plays on the device channels of the pair it stands
        // for: with 1/2 disabled, the next enabled pair, not channels 1 and 2.
        auto made = std::make_unique<Terminal>(genIdFromName(masterName), name, audioOutputs, 0, Terminal::audio, false,
                                               std::vector<int> { i, i + 1 }, -1, context);
        registerOldId(made.get(), genOldIdFromName(masterName));
        made->nodeId = audioOutputNode;
        Terminal& master = audioOutputs.adopt(std::move(made));
        master.inlineName = Midi::hardware_input_t::pack(display_name(master));
    }
    for (int i = 0; i < outputs; ++i)
    {
        const auto name = patchbayTermName(count(audioOutputs), CableType::mono, Terminal::audio, false, i, context);
        if (enabled(name))
            addAudioTerminal_(audioOutputs, name, false, { i }, i);
    }
}

void Patchbay::buildMidi_(std::vector<std::string>& problems)
{
    auto& graph = context.graph;
    const double rate = context.deviceSampleRate();
    const int block = context.deviceBlockSize();
    midiOutputNode = graph.addNode(std::make_unique<IO>(IO::midiOutputNode), {}, GraphChanges::queued)->nodeID.uid;
    const auto addNodeFor = [&](Terminal& terminal) {
        auto processor = std::make_unique<Midi::TerminalProcessor>(context.sequencer, terminal);
        processor->setPlayConfigDetails(0, 0, rate, block);
        terminal.nodeId = graph.addNode(std::move(processor), {}, GraphChanges::queued)->nodeID.uid;
    };
    const auto connectMidi = [&](std::uint32_t from, std::uint32_t to) {
        graph.addConnection(Connection { { NodeID { from }, midiPin }, { NodeID { to }, midiPin } }, GraphChanges::queued);
    };

    auto merged = std::make_unique<Terminal>(genIdFromName(allMidiInputsName), allMidiInputsName, midiInputs, -1,
                                             Terminal::midi, true, std::vector<int> { midiPin }, -1, context);
    registerOldId(merged.get(), genOldIdFromName(allMidiInputsName));
    merged->events.reserve(eventReserve);
    merged->inlineName = Midi::hardware_input_t::pack(allMidiInputsName);
    addNodeFor(*merged);

    auto& ports = MidiPorts::current();
    const auto inputs = ports.inputs();
    for (int i = 0; i < inputs.size(); ++i)
    {
        const auto name = patchbayTermName(static_cast<int>(midiInputs.size()), CableType::midi, Terminal::midi, true, i,
                                           context);
        auto made = std::make_unique<Terminal>(midiInputs, static_cast<int>(midiInputs.size()), Terminal::midi, true,
                                               std::vector<int> { midiPin }, i, context);
        // By the device's identifier: ALSA gives several ports one name.
        if (made->midiPort != nullptr && made->midiPort->deviceIdentifier.isNotEmpty())
            ports.setInputEnabled(context.deviceManager, made->midiPort->deviceIdentifier, userOverride(name).enabled);
        made->events.reserve(eventReserve);
        addNodeFor(*made);
        made->setName(name);
        connectMidi(made->nodeId, merged->nodeId);
        Terminal& terminal = midiInputs.adopt(std::move(made));
        terminal.inlineName = Midi::hardware_input_t::pack(display_name(terminal));
    }
    midiInputs.adopt(std::move(merged));

    const auto outputs = ports.outputs();
    for (int i = 0; i < outputs.size(); ++i)
    {
        if (ports.openOutput(outputs[i].identifier) == nullptr)
            continue; // a port that does not open now is not offered
        const auto name = patchbayTermName(static_cast<int>(midiOutputs.size()), CableType::midi, Terminal::midi, false,
                                           i, context);
        std::unique_ptr<Terminal> made;
        try
        {
            made = std::make_unique<Terminal>(midiOutputs, static_cast<int>(midiOutputs.size()), Terminal::midi, false,
                                              std::vector<int> { midiPin }, i, context);
        }
        catch (const std::exception& error)
        {
            problems.push_back(std::string(error.what()) + " \"" + name + "\"");
            continue;
        }
        addNodeFor(*made);
        made->setName(name);
        Terminal& terminal = midiOutputs.adopt(std::move(made));
        terminal.inlineName = Midi::hardware_input_t::pack(display_name(terminal));
        connectMidi(terminal.nodeId, midiOutputNode);
    }
}

void Patchbay::relink_(const RelinkRecords& records, std::vector<std::string>& problems)
{
    TerminalBay* const bays[relinkLists] = { &audioInputs, &audioOutputs, &midiInputs, &midiOutputs };
    for (int list = 0; list < relinkLists; ++list)
        for (const Relink& record : records[static_cast<std::size_t>(list)])
        {
            if (record.mixer == nullptr)
                continue;
            Terminal* hardware = named(*bays[list], record.hardwareName);
            const bool inputSide = list == audioInputList || list == midiInputList;
            try
            {
                Cable* cable = inputSide ? connect_(*record.mixer, hardware, record.channelEnd, record.hardwareName, {})
                                         : connect_(*record.mixer, record.channelEnd, hardware, {}, record.hardwareName);
                if (cable != nullptr)
                    setVolume(*cable, record.volume);
            }
            catch (const std::exception& error)
            {
                problems.push_back("The cable of \"" + record.hardwareName + "\" was not made again: " + error.what());
            }
        }
}

void Patchbay::reconnectMissingEnds_(std::vector<std::string>& problems)
{
    struct Candidate
    {
        Mixer* mixer;
        TerminalBay* bay;
        Cable* cable;
        bool atSource;
    };
    std::vector<Candidate> sources;
    std::vector<Candidate> destinations;
    for (Mixer* mixer : mixers_)
    {
        if (mixer->cables == nullptr)
            continue;
        for (auto& held : *mixer->cables)
        {
            Cable* cable = held.get();
            if (cable->source == nullptr && !cable->missingSourceTerminalName.empty() && cable->destination != nullptr)
                for (TerminalBay* bay : { &midiInputs, &audioInputs })
                    if (named(*bay, cable->missingSourceTerminalName) != nullptr)
                        sources.push_back({ mixer, bay, cable, true });
            if (cable->destination == nullptr && !cable->missingDestTerminalName.empty() && cable->source != nullptr)
                for (TerminalBay* bay : { &midiOutputs, &audioOutputs })
                    if (named(*bay, cable->missingDestTerminalName) != nullptr)
                        destinations.push_back({ mixer, bay, cable, false });
        }
    }
    std::vector<Cable*> handled;
    for (const auto* list : { &sources, &destinations })
        for (const Candidate& candidate : *list)
        {
            if (std::find(handled.begin(), handled.end(), candidate.cable) != handled.end())
                continue;
            handled.push_back(candidate.cable);
            Cable& cable = *candidate.cable;
            const float volume = cable.currentVolume();
            Terminal* present = candidate.atSource ? cable.destination : cable.source;
            const std::string name = candidate.atSource ? cable.missingSourceTerminalName : cable.missingDestTerminalName;
            Terminal* found = named(*candidate.bay, name);
            if (songHooks.removeCable)
                songHooks.removeCable(*candidate.mixer, cable);
            else
                candidate.mixer->disconnect(&cable);
            try
            {
                Cable* made = candidate.atSource ? connect_(*candidate.mixer, found, present, name, {})
                                                 : connect_(*candidate.mixer, present, found, {}, name);
                if (made != nullptr)
                    setVolume(*made, volume);
            }
            catch (const std::exception& error)
            {
                problems.push_back("The cable of \"" + name + "\" was not made again: " + error.what());
            }
        }
}

void Patchbay::forEachAutomationProcessor_(const std::function<void(AutomationTrackProcessor&)>& f)
{
    for (Mixer* mixer : mixers_)
    {
        Application::Document* song = Application::song_of(mixer);
        if (song == nullptr)
            continue;
        std::lock_guard lock(song->tracks.mutex);
        for (const auto& track : song->tracks)
            if (auto* automation = dynamic_cast<AutomationTrackProcessor*>(track->processor()))
                f(*automation);
    }
}

void Patchbay::apply_audio_changes(const std::function<void()>& change)
{
    if (songHooks.stopPlayback)
        songHooks.stopPlayback();
    std::exception_ptr failure;
    std::vector<std::string> problems;
    {
        // Declared in this order so that the graph is rebuilt before it runs again.
        const SuspendedGraph suspended(context.graph);
        const GraphChanges changes(context.graph);
        // The automation processors hold hardware MIDI inputs, which go now: they keep their names meanwhile.
        forEachAutomationProcessor_([](AutomationTrackProcessor& automation) { automation.apply_audio_changes_begin(); });
        const RelinkRecords records = takeOutHardware_();
        try
        {
            change();
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        // Whatever failed, the routing is rebuilt from what exists now and every
        // recorded cable is made again, with a missing end where needed.
        for (const auto& build : { &Patchbay::buildAudio_, &Patchbay::buildMidi_ })
            try
            {
                (this->*build)(problems);
            }
            catch (const std::exception& error)
            {
                problems.emplace_back(error.what());
            }
        relink_(records, problems);
        reconnectMissingEnds_(problems);
        forEachAutomationProcessor_([](AutomationTrackProcessor& automation) { automation.apply_audio_changes_end(); });
        if (songHooks.refreshPanels)
            songHooks.refreshPanels();
        changed();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!problems.empty())
    {
        std::string message;
        for (const auto& problem : problems)
            message += (message.empty() ? "" : "\n") + problem;
        throw std::runtime_error(message);
    }
}

void Patchbay::restore_(std::initializer_list<TerminalBay*> bays)
{
    UserHardwareNames names(userNamesStore());
    for (TerminalBay* bay : bays)
        for (auto& terminal : *bay)
        {
            if (terminal->terminalType == Terminal::midi && terminal->hwIoIx < 0)
                continue;
            const CableType kind = terminal->terminalType == Terminal::midi
                                       ? CableType::midi
                                       : (terminal->pins.size() == 1 ? CableType::mono : CableType::stereo);
            const std::string defaultName = termName(*bay, terminal->terminalNum, kind, terminal->terminalType,
                                                     terminal->isInput, terminal->hwIoIx, context);
            names.forget(defaultName);
            terminal->setName(defaultName);
        }
    changed();
}

void Patchbay::restoreInputSettings()
{
    restore_({ &audioInputs });
}

void Patchbay::restoreOutputSettings()
{
    restore_({ &audioOutputs });
}

void Patchbay::restoreMidiSettings()
{
    restore_({ &midiInputs, &midiOutputs });
}

} // namespace Audio
