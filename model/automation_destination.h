#pragma once
// What an automation region drives: a parameter or the program of a
// processor that belongs to a track (its track processor, its channel strip,
// one of its inserts) or to the song's transport.
#include <cstdint>
#include <string>

namespace juce { class AudioProcessor; }
namespace Application { class Object; }

namespace Score::Automation {

struct Destination
{
    enum Type : std::int32_t { Parameter = 0, Program = 1 };

    std::int32_t type = Parameter;
    /// The track or the transport the destination belongs to.
    Application::Object* object = nullptr;
    /// The processor acted on.
    juce::AudioProcessor* processor = nullptr;
    /// The parameter index, or the program number.
    std::int32_t arg = 0;
    /// On command tracks the value a parameter is set to; -42 means toggle.
    float value = 0.0f;
    /// On control tracks the range a captured MIDI value 0-127 is mapped onto.
    float min = 0.0f;
    float max = 0.0f;
};

/// An object that automation destinations can belong to: it names its
/// processors for the song file and finds them again when the song is read.
class DestinationTarget
{
public:
    virtual ~DestinationTarget() = default;
    /// The text written as a destination's "processor" for one of this object's processors.
    virtual std::string destinationKey(const juce::AudioProcessor* processor) const = 0;
    /// The processor a "processor" text names, or null when there is none
    /// (the destination is then dropped).
    virtual juce::AudioProcessor* destinationProcessor(const std::string& key) = 0;
};

} // namespace Score::Automation
