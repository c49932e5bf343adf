#pragma once
// The song's length as the transport panel shows it.
#include <string>

namespace Application { class Document; }

namespace event_surface {

/// Minutes and seconds, two digits each, between a colon ("03:05"), from the
/// song's start and end beats at its tempo. Main thread.
std::string calc_displayed_song_length(const Application::Document& song);

} // namespace event_surface
