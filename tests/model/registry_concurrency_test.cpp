#include "model/object.h"
#include "tests/model/test_objects.h"

#include <gtest/gtest.h>

#include <thread>

using Application::Object;
using vyr::test::LeafObject;

// Objects made, looked up and destroyed on several threads at once; each
// thread's own objects must always resolve to themselves.
TEST(ObjectRegistry, ConcurrentRegisterLookupAndUnregister)
{
    constexpr int threads = 8;
    constexpr int rounds = 400;
    std::atomic<int> failures { 0 };
    LeafObject shared(Object::genIdFromName("shared name"), "shared", nullptr);

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back([&] {
            for (int round = 0; round < rounds; ++round)
            {
                std::vector<std::unique_ptr<LeafObject>> mine;
                for (int k = 0; k < 8; ++k)
                    mine.push_back(std::make_unique<LeafObject>(Object::genRandomId(), "w", nullptr, k));
                // A duplicate of a shared id must never take over or remove its entry.
                LeafObject duplicate(shared.id(), "dup", nullptr);
                (void) Object::genIdFromName("shared name");
                for (const auto& object : mine)
                    if (Object::forId(object->id()) != object.get())
                        ++failures;
                if (Object::forId(shared.id()) != &shared)
                    ++failures;
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(Object::forId(shared.id()), &shared);
}
