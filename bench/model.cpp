// The pool and the id registry, each beside the plain standard-library
// operation it replaces, measured in the same run.
#include "model/object.h"
#include "model/stereo_pool.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <random>

namespace {

class Leaf final : public Application::Object
{
public:
    using Object::Object;
    int type() const override { return Application::ObjectType::terminal; }
    std::unique_ptr<juce::XmlElement> write() const override { return Object::write(); }
    ConstChildren children() const override { return {}; }
    Children children() override { return {}; }
    Children weakChildren() override { return {}; }
};

void PoolChunkTakeClearRelease(benchmark::State& state)
{
    Audio::StereoPool pool(4, 4);
    for (auto _ : state)
    {
        auto buffer = pool.newBuffer();
        buffer->zero(0, Audio::StereoBuffer::chunkFrames);
        benchmark::DoNotOptimize(buffer->chunks[0]);
    }
}
BENCHMARK(PoolChunkTakeClearRelease);

void VectorChunkAllocation(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<float> samples(2 * Audio::StereoBuffer::chunkFrames);
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(VectorChunkAllocation);

void PoolRawTakeGive(benchmark::State& state)
{
    Audio::ChunkPool pool(4);
    for (auto _ : state)
    {
        void* chunk = pool.take();
        benchmark::DoNotOptimize(chunk);
        pool.give(chunk);
    }
}
BENCHMARK(PoolRawTakeGive);

constexpr int registered = 10000;

void RegistryLookupById(benchmark::State& state)
{
    std::deque<Leaf> objects;
    std::vector<Application::uuid> ids;
    for (int i = 0; i < registered; ++i)
    {
        objects.emplace_back(Application::Object::genRandomId(), "leaf", nullptr);
        ids.push_back(objects.back().id());
    }
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Application::Object::forId(ids[i]));
        i = (i + 7919) % ids.size();
    }
}
BENCHMARK(RegistryLookupById);

void UnorderedMapLookup(benchmark::State& state)
{
    std::unordered_map<Application::uuid, void*, Application::UuidHash> map;
    std::vector<Application::uuid> ids;
    for (int i = 0; i < registered; ++i)
    {
        ids.push_back(Application::Object::genRandomId());
        map.emplace(ids.back(), &map);
    }
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(ids[i])->second);
        i = (i + 7919) % ids.size();
    }
}
BENCHMARK(UnorderedMapLookup);

} // namespace

BENCHMARK_MAIN();
