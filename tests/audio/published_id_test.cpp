// The id copy the audio thread reads while Save As renames the song's objects.
#include "audio/published_id.h"

#include <gtest/gtest.h>

#include <boost/uuid/random_generator.hpp>

#include <atomic>
#include <thread>

TEST(PublishedId, AReaderSeesOneWholeIdOrTheOtherWhileItChanges)
{
    boost::uuids::random_generator make;
    const auto first = make();
    const auto second = make();
    Audio::published_id published;
    published.publish(first);

    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int i = 0; i < 200000; ++i)
            published.publish(i % 2 == 0 ? second : first);
        done = true;
    });
    int torn = 0;
    int reads = 0;
    while (!done.load() || reads < 1000)
    {
        const auto seen = published.read();
        torn += seen != first && seen != second;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(published.read(), first);
}
