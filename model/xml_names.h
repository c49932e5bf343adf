#pragma once
// The element and attribute names of the song's XML, spelled once for the
// code that writes a song and the code that reads it, as identifiers made
// once: building the tree of a large song would otherwise look every name up
// in the library's string pool once per attribute. Every name here is one a
// saved song holds; a name is added to the list below, which makes both its
// identifier and its entry of `all`.
#include <juce_core/juce_core.h>

#include <string>

#define VYR_SONG_XML_NAMES(NAME) \
    NAME(arg) \
    NAME(array) \
    NAME(audition) \
    NAME(AutomationCurve) \
    NAME(begin) \
    NAME(beginSamples) \
    NAME(bpm) \
    NAME(cable) \
    NAME(cableType) \
    NAME(CCOrPgmValue) \
    NAME(channel) \
    NAME(clip) \
    NAME(clipRegistry) \
    NAME(clipType) \
    NAME(color) \
    NAME(curvature) \
    NAME(denominator) \
    NAME(destination) \
    NAME(destinations) \
    NAME(document) \
    NAME(Doubleinterval) \
    NAME(enabled) \
    NAME(end) \
    NAME(endBeats) \
    NAME(endSamples) \
    NAME(endValue) \
    NAME(fxState) \
    NAME(hoverAudition) \
    NAME(hwIoIx) \
    NAME(id) \
    NAME(index) \
    NAME(inflection) \
    NAME(inputs) \
    NAME(insert) \
    NAME(isInput) \
    NAME(locked) \
    NAME(loop) \
    NAME(manualName) \
    NAME(max) \
    NAME(min) \
    NAME(missingDestTerminalName) \
    NAME(missingSourceTerminalName) \
    NAME(mixer) \
    NAME(name) \
    NAME(nextTake) \
    NAME(numerator) \
    NAME(object) \
    NAME(offset) \
    NAME(outputs) \
    NAME(padSamples) \
    NAME(pan) \
    NAME(panicPerformance) \
    NAME(parent) \
    NAME(performance) \
    NAME(pin) \
    NAME(pitchChgSemis) \
    NAME(playLooped) \
    NAME(playOffset) \
    NAME(PLUGIN) \
    NAME(position) \
    NAME(processor) \
    NAME(processorState) \
    NAME(recordLoopName) \
    NAME(regionType) \
    NAME(retrigger) \
    NAME(revertDestOnExit) \
    NAME(sample_rate) \
    NAME(segment) \
    NAME(sequence) \
    NAME(solo) \
    NAME(source) \
    NAME(startBeats) \
    NAME(startValue) \
    NAME(take) \
    NAME(tempo) \
    NAME(tempoAdjust) \
    NAME(terminal) \
    NAME(terminalBay) \
    NAME(terminalNum) \
    NAME(terminalType) \
    NAME(timeBegin) \
    NAME(timeEnd) \
    NAME(timeSignature) \
    NAME(track) \
    NAME(trackType) \
    NAME(transport) \
    NAME(triggerTime) \
    NAME(type) \
    NAME(value) \
    NAME(volume)

namespace Utility::xml_names {

#define VYR_SONG_XML_IDENTIFIER(name) inline const juce::Identifier name { #name };
VYR_SONG_XML_NAMES(VYR_SONG_XML_IDENTIFIER)

/// Every name of the table, in the order of the list.
#define VYR_SONG_XML_ENTRY(name) &name,
inline const juce::Identifier* const all[] = { VYR_SONG_XML_NAMES(VYR_SONG_XML_ENTRY) };

/// The names of the parts of a song that readers find by their "name": every
/// song holds each of them, and a part is added to the list below.
#define VYR_SONG_PART_NAMES(NAME) \
    NAME(audio) \
    NAME(cables) \
    NAME(channels) \
    NAME(inputs) \
    NAME(inserts) \
    NAME(midi) \
    NAME(outputs) \
    NAME(regions) \
    NAME(tracks)

namespace parts {
VYR_SONG_PART_NAMES(VYR_SONG_XML_IDENTIFIER)
/// Every part name, in the order of the list.
inline const juce::Identifier* const all[] = { VYR_SONG_PART_NAMES(VYR_SONG_XML_ENTRY) };
} // namespace parts

/// A name as the text an object is named with.
inline std::string text(const juce::Identifier& name)
{
    return name.toString().toStdString();
}

/// Names that only songs of earlier versions hold: they are read, never written.
namespace legacy {
/// The id of a play loop's record loop, which later songs name ("recordLoopName").
inline const juce::Identifier recordLoop { "recordLoop" };
/// The "name" of the child whose first child's tag was the id of a loop's current take.
inline const juce::Identifier mru_clips_ { "mru_clips_" };
} // namespace legacy

#undef VYR_SONG_XML_ENTRY
#undef VYR_SONG_XML_IDENTIFIER

} // namespace Utility::xml_names
