#pragma once
// The attribute and element names of the song's XML as identifiers made once:
// building the tree of a large song would otherwise look every name up in
// the library's string pool once per attribute.
#include <juce_core/juce_core.h>

namespace Utility::xml_names {

inline const juce::Identifier CCOrPgmValue { "CCOrPgmValue" };
inline const juce::Identifier Doubleinterval { "Doubleinterval" };
inline const juce::Identifier arg { "arg" };
inline const juce::Identifier audition { "audition" };
inline const juce::Identifier begin { "begin" };
inline const juce::Identifier beginSamples { "beginSamples" };
inline const juce::Identifier bpm { "bpm" };
inline const juce::Identifier cableType { "cableType" };
inline const juce::Identifier channel { "channel" };
inline const juce::Identifier clipType { "clipType" };
inline const juce::Identifier color { "color" };
inline const juce::Identifier curvature { "curvature" };
inline const juce::Identifier denominator { "denominator" };
inline const juce::Identifier destination { "destination" };
inline const juce::Identifier destinations { "destinations" };
inline const juce::Identifier enabled { "enabled" };
inline const juce::Identifier end { "end" };
inline const juce::Identifier endBeats { "endBeats" };
inline const juce::Identifier endSamples { "endSamples" };
inline const juce::Identifier endValue { "endValue" };
inline const juce::Identifier fxState { "fxState" };
inline const juce::Identifier hoverAudition { "hoverAudition" };
inline const juce::Identifier hwIoIx { "hwIoIx" };
inline const juce::Identifier id { "id" };
inline const juce::Identifier index { "index" };
inline const juce::Identifier inflection { "inflection" };
inline const juce::Identifier inputs { "inputs" };
inline const juce::Identifier isInput { "isInput" };
inline const juce::Identifier locked { "locked" };
inline const juce::Identifier manualName { "manualName" };
inline const juce::Identifier max { "max" };
inline const juce::Identifier min { "min" };
inline const juce::Identifier missingDestTerminalName { "missingDestTerminalName" };
inline const juce::Identifier missingSourceTerminalName { "missingSourceTerminalName" };
inline const juce::Identifier name { "name" };
inline const juce::Identifier nextTake { "nextTake" };
inline const juce::Identifier numerator { "numerator" };
inline const juce::Identifier object { "object" };
inline const juce::Identifier offset { "offset" };
inline const juce::Identifier outputs { "outputs" };
inline const juce::Identifier padSamples { "padSamples" };
inline const juce::Identifier pan { "pan" };
inline const juce::Identifier parent { "parent" };
inline const juce::Identifier pin { "pin" };
inline const juce::Identifier pitchChgSemis { "pitchChgSemis" };
inline const juce::Identifier playLooped { "playLooped" };
inline const juce::Identifier playOffset { "playOffset" };
inline const juce::Identifier position { "position" };
inline const juce::Identifier processor { "processor" };
inline const juce::Identifier processorState { "processorState" };
inline const juce::Identifier recordLoopName { "recordLoopName" };
inline const juce::Identifier regionType { "regionType" };
inline const juce::Identifier retrigger { "retrigger" };
inline const juce::Identifier revertDestOnExit { "revertDestOnExit" };
inline const juce::Identifier sample_rate { "sample_rate" };
inline const juce::Identifier segment { "segment" };
inline const juce::Identifier solo { "solo" };
inline const juce::Identifier source { "source" };
inline const juce::Identifier startBeats { "startBeats" };
inline const juce::Identifier startValue { "startValue" };
inline const juce::Identifier take { "take" };
inline const juce::Identifier tempo { "tempo" };
inline const juce::Identifier tempoAdjust { "tempoAdjust" };
inline const juce::Identifier terminalNum { "terminalNum" };
inline const juce::Identifier terminalType { "terminalType" };
inline const juce::Identifier timeBegin { "timeBegin" };
inline const juce::Identifier timeEnd { "timeEnd" };
inline const juce::Identifier timeSignature { "timeSignature" };
inline const juce::Identifier track { "track" };
inline const juce::Identifier trackType { "trackType" };
inline const juce::Identifier triggerTime { "triggerTime" };
inline const juce::Identifier type { "type" };
inline const juce::Identifier value { "value" };
inline const juce::Identifier volume { "volume" };

} // namespace Utility::xml_names
