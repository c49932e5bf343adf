#pragma once
// A connection from a source terminal to a destination terminal through a
// gain node of its own in the main graph. A cable survives the absence of
// an end: it keeps the missing terminal's id and name, so that a later
// reading or a device change can link it again. The song's mixer makes,
// files and destroys every cable.
#include "audio/cable_type.h"
#include "model/document_child.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Audio {

class Context;
class Terminal;

class Cable final : public Application::DocumentChild
{
public:
    using Type = CableType;
    static constexpr std::uint32_t noNode = 0xffffffffu;

    /// A new cable between two terminals (either may be null: then its name is kept).
    Cable(Application::uuid id, std::string name, Application::Object* parent, Terminal* source,
          Terminal* destination, std::string missingSourceName, std::string missingDestinationName);
    /// Reads a cable element: ends looked up by id (an unknown id is a missing
    /// end whose id is kept), the names of missing ends, the volume (defaultVolume when absent).
    Cable(const juce::XmlElement* element);
    /// Runs the destroy callbacks and removes the gain node.
    ~Cable() override;

    int type() const override { return Application::ObjectType::cable; }
    /// "cable" with "source", "missingSourceTerminalName", "destination",
    /// "missingDestTerminalName" and "volume".
    std::unique_ptr<juce::XmlElement> write() const override;
    ConstChildren children() const override { return {}; }
    Children children() override { return {}; }
    Children weakChildren() override;

    /// Makes and wires the gain node when both ends are present (main thread).
    /// A cable between an audio and a MIDI terminal gets no node: nothing flows.
    void initialize_cable();
    /// The cable's volume as the strip's normalised value, from the gain node when it has one.
    float currentVolume() const;

    std::optional<Application::uuid> sourceId;
    std::optional<Application::uuid> destinationId;
    /// A cable's volume until it is set: a made one's as a read one's without the attribute.
    static constexpr float defaultVolume = 0.75f;
    float volume = defaultVolume;
    Terminal* source = nullptr;
    Terminal* destination = nullptr;
    std::string missingSourceTerminalName;
    std::string missingDestTerminalName;
    Context* context = nullptr;
    std::uint32_t gainNodeId = noNode;
    /// Run in order by the destructor.
    std::vector<std::pair<Application::uuid, std::function<void()>>> onDestroy;

private:
    void takeContextFromEnds_();
};

} // namespace Audio
