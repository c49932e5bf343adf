#pragma once
// The terminals of one direction and kind of a channel or the patch bay
// ("inputs" or "outputs"), and the array "midi" or "audio" that owns the two
// bays of a kind.
#include "audio/terminal.h"
#include "model/owned_array.h"

namespace Audio {

class Connectable;
class Context;

class TerminalBay final : public Application::OwnedArray<Terminal>
{
public:
    /// An empty bay whose id follows `generate`.
    TerminalBay(std::string name, Application::Object* parent, GenerateId generate);
    /// The bay's object part from its element; the terminals are read by the array.
    explicit TerminalBay(const juce::XmlElement* element) : OwnedArray(element) {}
    /// Its terminals go first; the feeds count as changed once they have left.
    ~TerminalBay() override;

    int type() const override { return Application::ObjectType::terminalBay; }

    /// The terminal at `index`, or null.
    Terminal* at(std::size_t index) noexcept { return index < size() ? &(*this)[index] : nullptr; }
    const Terminal* at(std::size_t index) const noexcept { return index < size() ? &(*this)[index] : nullptr; }
    /// Appends a new terminal and gives it a name no other terminal of the bay carries.
    Terminal& adopt(std::unique_ptr<Terminal> terminal);
};

/// The id an array or bay named `name` below `parent` gets for an id choice.
Application::uuid generated_id(Application::Object::GenerateId generate, const Application::Object* parent,
                               const std::string& name);

/// A bay array, "midi" or "audio", holding the bays "inputs" and "outputs".
class TerminalBayArray final : public Application::OwnedArray<TerminalBay>
{
public:
    /// A new array with its two empty bays; every id follows `generate`.
    TerminalBayArray(std::string name, Application::Object* owner, GenerateId generate);
    /// Reads an array with its bays and terminals. Throws std::bad_cast for a
    /// terminal whose "parent" names no terminal bay, and std::runtime_error
    /// when the element lacks its two bays.
    TerminalBayArray(const juce::XmlElement* element, Context& context);
    /// A copy of another connectable's array for `owner`: the same bays and
    /// terminals with new ids, without cables or nodes.
    TerminalBayArray(Connectable& owner, const TerminalBayArray& source);

    TerminalBay& inputs() { return (*this)[0]; }
    TerminalBay& outputs() { return (*this)[1]; }
    const TerminalBay& inputs() const { return (*this)[0]; }
    const TerminalBay& outputs() const { return (*this)[1]; }
};

} // namespace Audio
