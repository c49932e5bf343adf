#include "audio/patchbay.h"

#include "audio/cable.h"
#include "audio/channel_strip_processor.h"
#include "audio/context.h"
#include "audio/graph_changes.h"
#include "audio/transport.h"

namespace Audio {

namespace {

using NodeID = juce::AudioProcessorGraph::NodeID;
using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;

constexpr const char* patchbayName = "Patchbay";

/// Resumes the graph however the transaction ends.
struct ResumeGraph
{
    juce::AudioProcessorGraph& graph;
    ~ResumeGraph() { graph.suspendProcessing(false); }
};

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
    context.watchHooks.applyAudioChanges = [this](const std::function<void()>& change) { apply_audio_changes(change); };
}

Patchbay::~Patchbay()
{
    context.watchHooks.applyAudioChanges = nullptr;
    removeHardware_();
}

void Patchbay::reset()
{
    apply_audio_changes([] {});
}

std::vector<Patchbay::LooseEnd> Patchbay::removeHardware_()
{
    auto& graph = context.graph;
    const GraphChanges changes(graph);
    std::vector<LooseEnd> looseEnds;
    for (TerminalBayArray* array : { &midi, &audio })
        for (auto& bay : *array)
            while (!bay->empty())
            {
                Terminal& terminal = (*bay)[bay->size() - 1];
                // A cable keeps the id and name of its missing end, to find it again.
                for (Cable* cable : terminal.cables)
                {
                    const bool atSource = cable->source == &terminal;
                    cable->volume = cable->currentVolume();
                    if (atSource)
                    {
                        cable->missingSourceTerminalName = terminal.name();
                        cable->sourceId = terminal.id();
                        cable->source = nullptr;
                    }
                    else
                    {
                        cable->missingDestTerminalName = terminal.name();
                        cable->destinationId = terminal.id();
                        cable->destination = nullptr;
                    }
                    if (cable->gainNodeId != Cable::noNode)
                        graph.removeNode(NodeID { cable->gainNodeId }, GraphChanges::queued);
                    cable->gainNodeId = Cable::noNode;
                    looseEnds.push_back({ cable, atSource });
                }
                terminal.cables.clear();
                // The node is shared by other terminals; it goes below.
                terminal.nodeId = Terminal::noNode;
                bay->take(terminal);
            }
    for (std::uint32_t* node : { &audioInputNode, &audioOutputNode, &midiOutputNode })
    {
        if (*node != noNode)
            graph.removeNode(NodeID { *node }, GraphChanges::queued);
        *node = noNode;
    }
    return looseEnds;
}

void Patchbay::relink_(const std::vector<LooseEnd>& looseEnds)
{
    const auto find = [this](const std::string& name, bool isInput) -> Terminal* {
        for (TerminalBayArray* array : { &midi, &audio })
            for (auto& bay : *array)
                for (auto& terminal : *bay)
                    if (terminal->name() == name && terminal->isInput == isInput)
                        return terminal.get();
        return nullptr;
    };
    for (const auto& [cable, atSource] : looseEnds)
    {
        Terminal* terminal = find(atSource ? cable->missingSourceTerminalName : cable->missingDestTerminalName, atSource);
        if (terminal == nullptr)
            continue;
        (atSource ? cable->source : cable->destination) = terminal;
        terminal->cables.push_back(cable);
        cable->initialize_cable();
        if (cable->gainNodeId != Cable::noNode)
            if (auto* node = context.graph.getNodeForId(NodeID { cable->gainNodeId }))
                if (auto* gain = dynamic_cast<ChannelStripProcessor*>(node->getProcessor()))
                    gain->setParameterValue(ChannelStripProcessor::volumeParameter, cable->volume);
    }
}

void Patchbay::addHardware_()
{
    auto& graph = context.graph;
    audioInputNode = graph.addNode(std::make_unique<IO>(IO::audioInputNode), {}, GraphChanges::queued)->nodeID.uid;
    audioOutputNode = graph.addNode(std::make_unique<IO>(IO::audioOutputNode), {}, GraphChanges::queued)->nodeID.uid;
    midiOutputNode = graph.addNode(std::make_unique<IO>(IO::midiOutputNode), {}, GraphChanges::queued)->nodeID.uid;
    auto master = std::make_unique<Terminal>(genIdFromName("Master"), "Master", audioOutputs, 0, Terminal::audio, false,
                                             std::vector<int> { 0, 1 }, -1, context);
    master->nodeId = audioOutputNode;
    master->inlineName = Midi::hardware_input_t::pack("Master");
    audioOutputs.adopt(std::move(master));
}

void Patchbay::apply_audio_changes(const std::function<void()>& change)
{
    auto& graph = context.graph;
    graph.suspendProcessing(true);
    const ResumeGraph resume { graph };
    // Rebuilt once, before the graph runs again.
    const GraphChanges changes(graph);
    const auto looseEnds = removeHardware_();
    change();
    auto* device = context.deviceManager.getCurrentAudioDevice();
    if (device != nullptr)
        Transport::defSampleRate.store(device->getCurrentSampleRate());
    // Without a device, the channels the device callback was started with.
    const int inputs = device != nullptr ? device->getActiveInputChannels().countNumberOfSetBits()
                                         : context.sequencer.numInputChannels();
    const int outputs = device != nullptr ? device->getActiveOutputChannels().countNumberOfSetBits()
                                          : std::max(context.sequencer.numOutputChannels(), 2);
    graph.setPlayConfigDetails(inputs, outputs, context.deviceSampleRate(), context.deviceBlockSize());
    addHardware_();
    relink_(looseEnds);
    context.sequencer.setProcessor(&graph);
    context.deviceManager.removeAudioCallback(&context.sequencer);
    context.deviceManager.addAudioCallback(&context.sequencer);
    changed();
}

} // namespace Audio
