// Maps the audio library's VST2 include onto the fst headers from Debian.
// fst declares VstSpeakerArrangement::speakers as a flexible array, while the
// audio library allocates the struct as if it held eight speakers inline; the
// mismatch corrupts the heap on the first VST2 load, so the struct is given
// its fixed-size form here.
#pragma once
#define FST2VST 1
#define FST_DONT_DEPRECATE_UNKNOWN 1
#define VstSpeakerArrangement VstSpeakerArrangement_fstFlexible
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement
struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
