#include "audio/channel_vector.h"

#include "audio/channel.h"

namespace Audio {

Channel& ChannelVector::emplace_back(std::unique_ptr<Channel> channel)
{
    Channel& added = OwnedArray::emplace_back(std::move(channel));
    added.setName(std::string(added.name()));
    return added;
}

Channel& ChannelVector::append_read(std::unique_ptr<Channel> channel)
{
    return OwnedArray::emplace_back(std::move(channel));
}

} // namespace Audio
