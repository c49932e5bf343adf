#pragma once
// Making a cable as the user's cable command does: a hardware input cabled
// to an audio track that the user has not named names the track, and its
// channel, after the input's display name.
#include <string>

namespace Audio {

class Cable;
class Mixer;
class Terminal;

/// Either terminal may be null (a missing end that keeps the given name). Main thread.
Cable* connect_terminals(Mixer& mixer, Terminal* source, Terminal* destination, std::string sourceName,
                         std::string destinationName);

} // namespace Audio
