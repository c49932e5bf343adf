#pragma once
// The offline engine's device callback run on a thread of its own, as a
// device runs it, block after block, while the test's main thread changes
// the song; a step waits for a block to pass, so that every change meets a
// running device.
#include "tests/support/offline_song.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace vyr::test {

class running_device
{
public:
    running_device(offline_engine_root& engine, int samples)
        : thread_([this, &engine, samples] {
              while (running_.load())
              {
                  engine.block(samples);
                  blocks_.fetch_add(1);
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
              }
          })
    {
    }
    ~running_device() { stop(); }

    /// Waits until one more block has run; false when none did within 5 s (a stall).
    bool wait_for_block()
    {
        const long seen = blocks_.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (blocks_.load() == seen && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        return blocks_.load() != seen;
    }
    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }
    long blocks() const { return blocks_.load(); }

private:
    std::atomic<bool> running_ { true };
    std::atomic<long> blocks_ { 0 };
    std::thread thread_;
};

} // namespace vyr::test
