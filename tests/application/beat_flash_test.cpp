// A song of the application flashes the application's window on the beat;
// the transport processor finds it by walking up from the song.
#include "application/application.h"
#include "application/document.h"
#include "audio/transport.h"
#include "audio/transport_processor.h"
#include "audio/visual_metronome_flash.h"
#include "tests/support/offline_song.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <gtest/gtest.h>

namespace {

TEST(BeatFlash, ASongOfTheApplicationFlashesItsStage)
{
    auto& app = Application::Application::get();
    app.pimpl().initialize();
    ASSERT_NE(app.stage(), nullptr);
    {
        vyr::test::offline_engine_root engine(44100.0, 512);
        Application::Document song(Application::Object::genRandomId(), "song", &app, engine.context, engine.patchbay);
        Audio::Transport& t = *song.transport;
        auto& processor = *dynamic_cast<Audio::TransportProcessor*>(t.processor);
        processor.getParameters()[Audio::TransportProcessor::visualMetronomeParameter]->setValue(1.0f);
        processor.setPlayHead(&Audio::Transport::playHead);
        juce::AudioBuffer<float> audio(2, 512);
        juce::MidiBuffer midi;
        Audio::VisualMetronomeFlash::take();
        auto& trigger = kiv::detail::impl_of(*app.stage()).metronome_trigger;
        trigger = false;

        t.stateSnapshot = Audio::TransportState::Playing;
        t.position = 1000; // no beat in this block
        processor.processBlock(audio, midi);
        EXPECT_FALSE(trigger.load());

        t.position = 0; // beat 0 starts the block
        processor.processBlock(audio, midi);
        EXPECT_TRUE(trigger.load());
        EXPECT_FALSE(Audio::VisualMetronomeFlash::take()) << "the window got the beat, not the fallback";
    }
    Application::Application::destroy();
}

} // namespace
