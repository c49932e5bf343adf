#pragma once
// What holds a song read from its project element together: the ids its
// parts hang on. A song whose ids do not resolve is refused as corrupted
// rather than opened half-linked (its clips would open empty and a save would
// sweep their media). A song that opens may still lack some media: those
// clips are listed for the user, and the ids the file named are remembered
// so that no media file of theirs is deleted while the song is open.
#include "application/media_sweep.h"

#include <string>
#include <vector>

namespace juce { class XmlElement; }

namespace Application {

class Document;

namespace song_links {

/// The root, once its own id and the ids of its tracks are known good: each
/// present, readable and no track's shared with another. Throws
/// std::runtime_error "The project file is corrupted: ..." otherwise.
const juce::XmlElement* checked_root(const juce::XmlElement* root);

/// Throws std::runtime_error "The project file is corrupted: ..." when a part
/// of the built song does not hang on it: the clip registry, a track's
/// region list or one of its regions. Main thread, while the song is read.
void check_links(const Document& song);

/// Every id the element and its descendants name ("id" attributes, and tags
/// that are ids, as older files name takes).
ClipIds named_ids(const juce::XmlElement& root);

/// One line for every clip a loop uses whose media could not be read, or
/// were read only in part, and every clip a loop names that the song lacks:
/// the track, the loop, the file and why.
std::vector<std::string> media_problems(const Document& song);

/// The alert's title and message for those lines.
inline constexpr const char* mediaProblemsTitle = "Some Media Could Not Be Read";
std::string media_problems_message(const std::vector<std::string>& problems);

} // namespace song_links

} // namespace Application
