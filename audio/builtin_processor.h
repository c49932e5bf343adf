#pragma once
// What the program's own processors have in common: they describe themselves
// as plug-ins of the "QVP" format made by "Brevant", have no editor, no
// programs and no saved state, and answer the channel queries the same way.
#include "audio/plain_processor.h"

namespace Audio {

class BuiltinProcessor : public PlainProcessor<juce::AudioPluginInstance>
{
public:
    /// The fields of a built-in's plug-in description that differ between built-ins.
    struct Description
    {
        const char* name;
        const char* category;
        int inputChannels;
        int outputChannels;
    };

    static constexpr const char* formatName = "QVP";
    static constexpr const char* manufacturer = "Brevant";
    static constexpr const char* version = "1.0";

    /// The 32-bit hash of a name over its code points (h = 31 h + c), the built-ins' unique id.
    static int uidOf(const juce::String& name) noexcept;

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    /// Fills in the built-in's own fields and leaves the file, times and
    /// shared-container flag as the caller passed them.
    void fillInPluginDescription(juce::PluginDescription& description) const override;

protected:
    /// `parameters` inert parameters are offered (value 0, no name, changes ignored),
    /// so that hosts that address parameters by index see the built-in's count.
    BuiltinProcessor(const Description& description, int parameters);

private:
    static BusesProperties busesFor_(const Description& description);

    Description description_;
};

} // namespace Audio
