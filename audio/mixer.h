#pragma once
// The routing model of one song: its channels (one per track) and all of its
// cables. The mixer is the one place where cables are made and destroyed; it
// fires its change signal after every such change.
#include "audio/channel_vector.h"
#include "model/document_child.h"
#include "model/owned_array.h"

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace Audio {

class Cable;
class Channel;
class Context;
class Patchbay;
class Terminal;

class Mixer final : public Application::DocumentChild
{
public:
    using CableArray = Application::OwnedArray<Cable>;

    /// The empty mixer of a new song.
    Mixer(Application::Object* song, Context& context, Patchbay& patchbay);
    /// A mixer read from a song, without its channels (the song reader adds
    /// them) and without cables (readCables, once the tracks exist). Throws
    /// std::runtime_error when the element has no "channels" array.
    Mixer(const juce::XmlElement* element, Context& context, Patchbay& patchbay);
    /// Destroys the cables, then the channels.
    ~Mixer() override;

    int type() const override { return Application::ObjectType::mixer; }
    /// "mixer" with the channel list and the cable array.
    std::unique_ptr<juce::XmlElement> write() const override;
    ConstChildren children() const override;
    Children children() override;
    Children weakChildren() override { return children(); }

    /// Reads the cable array ("cables", searched from `firstChild` through its
    /// siblings); cables whose ends are gone keep their ids and names.
    void readCables(const juce::XmlElement* firstChild);
    /// Makes a cable between two terminals, at least one of them a channel's
    /// (either may be null: the given name stands for it). Throws std::bad_cast
    /// when neither end belongs to a mixer's channel.
    Cable* connect(Terminal* source, Terminal* destination, std::string sourceName, std::string destinationName);
    /// Removes and destroys a cable of this mixer; others are ignored. Always true.
    bool disconnect(Cable* cable);
    /// Removes and destroys a channel with its cables; others are ignored. Always true.
    bool removeChannel(Channel* channel);

    Context& context;
    Patchbay& patchbay;
    ChannelVector channels;
    /// Absent between reading the mixer and reading its cables.
    std::unique_ptr<CableArray> cables;
    boost::signals2::signal<void()> changed;

private:
    /// Takes a cable out of its ends' lists, at a block boundary.
    void unlinkEnds_(Cable& cable);
    void linkEnds_(Cable& cable);
};

} // namespace Audio
