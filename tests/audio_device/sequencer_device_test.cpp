// The device callback on a real device: a JACK server with the dummy backend.
#include "application/application.h"
#include "application/document.h"
#include "audio/context.h"
#include "audio/patchbay.h"
#include "audio/transport.h"
#include "tests/support/environment.h"
#include "tests/support/jack_server.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

struct DeviceCallback : testing::Test
{
    void SetUp() override { Application::Application::get().pimpl().initialize(); }
    void TearDown() override { Application::Application::destroy(); }
};

TEST_F(DeviceCallback, PlaysASongInTimeWithTheServer)
{
    vyr::test::jack_server server(48000, 256);
    ASSERT_TRUE(server.ready()) << "jackd did not start";
    const juce::File crashed((vyr::test::fresh_folder("device") / ".crashed_plugins").string());
    Audio::Context context(nullptr, nullptr, crashed);
    Audio::Patchbay patchbay(context);
    patchbay.reset(); // the device plays the main graph through the callback from now on
    ASSERT_EQ(context.sequencer.currentProcessor(), &context.graph);
    EXPECT_EQ(context.sequencer.sampleRate(), 48000.0);
    EXPECT_EQ(context.sequencer.blockSize(), 256);
    EXPECT_EQ(Audio::Transport::defSampleRate.load(), 48000.0);

    {
        Application::Document song(Application::Object::genRandomId(), "song", nullptr, context, patchbay);
        song.attached = true;
        song.endBeats = 10000.0;
        ASSERT_TRUE(song.transport->postCommand(Audio::TransportCommand::Play));
        auto& position = song.transport->position;
        ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return position.load() > 0; }));
        const auto start = std::chrono::steady_clock::now();
        const auto from = position.load();
        vyr::test::run_main_loop_for(std::chrono::seconds(2));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = static_cast<double>(position.load() - from) / seconds;
        EXPECT_NEAR(rate, 48000.0, 48000.0 * 0.2);
        EXPECT_EQ(position.load() % 256, 0); // whole device blocks
    }
    context.deviceManager.removeAudioCallback(&context.sequencer);
}

} // namespace
