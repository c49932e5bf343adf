#pragma once
// What cables attach to: a mixer channel or the patch bay. It owns the bay
// arrays "midi" and "audio", each with an "inputs" and an "outputs" bay.
#include "audio/terminal_bay.h"
#include "model/document_child.h"

#include <boost/signals2/signal.hpp>

namespace Audio {

class Context;

class Connectable : public Application::DocumentChild
{
public:
    /// A new connectable with empty bays; `generate` chooses every id made here.
    Connectable(Application::uuid id, std::string name, Application::Object* parent, GenerateId generate,
                Context& context);
    /// Reads the object part and the two bay arrays (found by their "name").
    /// Throws std::runtime_error when one is missing.
    Connectable(const juce::XmlElement* element, Context& context);
    /// A copy of another connectable's bays (new ids, no cables), for a copied channel.
    Connectable(Application::uuid id, std::string name, Application::Object* parent, const Connectable& source);

    /// The object element with the "midi" and then the "audio" array.
    std::unique_ptr<juce::XmlElement> write() const override;
    ConstChildren children() const override;
    Children children() override;
    Children weakChildren() override { return children(); }

    Context& context;
    TerminalBayArray midi;
    TerminalBayArray audio;
    TerminalBay& midiInputs;
    TerminalBay& midiOutputs;
    TerminalBay& audioInputs;
    TerminalBay& audioOutputs;
    /// The terminals changed.
    boost::signals2::signal<void()> changed;
};

} // namespace Audio
