#pragma once
// Whether a song differs from its saved state, edits that record no undo step
// included: a fingerprint of its project element, compared with the one of
// the last save. The play position and the audition flag of a track with hover
// auditioning (it follows the pointer) are no change to the song and are left out.
#include <cstdint>

namespace juce { class XmlElement; }

namespace Application {

/// A hash of the element's tags, attributes and texts, depth first; the
/// attribute "position" of its "transport" child and the "audition" of a
/// "track" whose "hoverAudition" is set do not count.
std::uint64_t song_fingerprint(const juce::XmlElement& project);

} // namespace Application
