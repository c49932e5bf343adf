#pragma once
// The song's channels in track order, owned by the mixer. A channel filed
// under a name another channel carries gets the name followed by " 2", " 3", ...
#include "model/owned_array.h"

namespace Audio {

class Channel;

class ChannelVector final : public Application::OwnedArray<Channel>
{
public:
    using OwnedArray::OwnedArray;

    /// Appends a new channel, whose parent this list already is, and makes its name unique here.
    Channel& emplace_back(std::unique_ptr<Channel> channel);
    /// Appends a channel read from a song, keeping its name.
    Channel& append_read(std::unique_ptr<Channel> channel);
};

} // namespace Audio
