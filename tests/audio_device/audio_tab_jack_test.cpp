// The Audio tab on a real JACK server with the dummy backend: it lists the
// JACK device that is open, and "Play test tone" is heard by another JACK
// client connected to the application's outputs.
#include "application/application.h"
#include "audio/context.h"
#include "tests/support/environment.h"
#include "tests/support/jack_server.h"
#include "ui_toolkit/combo_box.h"
#include "ui_toolkit/name_value_field.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"
#include "views/audio_preferences.h"
#include "views/terminals.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <string>

namespace {

/// A JACK client with one input port that keeps the loudest sample it heard.
struct listener
{
    listener()
    {
        client = jack_client_open("vyr-tone-listener", JackNoStartServer, nullptr);
        if (client == nullptr)
            return;
        port = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client, &listener::process, this);
        jack_activate(client);
    }
    ~listener()
    {
        if (client != nullptr)
            jack_client_close(client);
    }
    // The port's buffer is written by the application's JACK client in this
    // same process, and the server runs this callback only after that one
    // has finished, through its own shared-memory semaphores, which the
    // thread sanitizer cannot see: left to it, it would call the read a race.
    __attribute__((no_sanitize("thread"))) static int process(jack_nframes_t frames, void* data)
    {
        auto* self = static_cast<listener*>(data);
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(self->port, frames));
        float loudest = self->peak.load();
        for (jack_nframes_t i = 0; i < frames; ++i)
            loudest = std::max(loudest, std::fabs(samples[i]));
        self->peak.store(loudest);
        return 0;
    }
    /// Connects every output port of the other clients but the server's own.
    int connect_application_outputs()
    {
        int connected = 0;
        const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        for (int i = 0; ports != nullptr && ports[i] != nullptr; ++i)
        {
            const std::string name = ports[i];
            if (name.rfind("system:", 0) == 0 || name.rfind("vyr-tone-listener:", 0) == 0)
                continue;
            connected += jack_connect(client, ports[i], jack_port_name(port)) == 0 ? 1 : 0;
        }
        jack_free(ports);
        return connected;
    }

    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::atomic<float> peak { 0.0f };
};

TEST(AudioTabOnJack, ListsTheJackDeviceAndItsTestToneIsHeard)
{
    vyr::test::jack_server server;
    ASSERT_TRUE(server.ready()) << "jackd did not start";
    auto& app = Application::Application::get().pimpl();
    app.initialize();
    app.start_engine();
    auto* device = app.engine()->deviceManager.getCurrentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getTypeName(), "JACK");

    auto& stage = *Application::Application::get().stage();
    kiv::detail::impl_of(stage).content_resized({ 1215, 900 });
    auto* root = stage.root(std::make_shared<kiv::node>(stage, nullptr));
    auto& tab = root->add_child<views::audio_preferences>();
    const auto& outputs = tab.output_device_field->value().items();
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), device->getName().toStdString()), outputs.end());
    EXPECT_EQ(tab.output_device_field->value().label().text_value, device->getName().toStdString());
    EXPECT_EQ(tab.sample_rate_field->value().label().text_value, "48000");
    EXPECT_FALSE(tab.output_terminals->list->rows().children.empty());

    listener ear;
    ASSERT_NE(ear.client, nullptr);
    ASSERT_GT(ear.connect_application_outputs(), 0);
    vyr::test::run_main_loop_for(std::chrono::milliseconds(200));
    const float before = ear.peak.load();
    tab.play_test_tone();
    EXPECT_TRUE(vyr::test::run_main_loop_until([&] { return ear.peak.load() > 0.1f; }, std::chrono::seconds(5)))
        << "peak " << ear.peak.load();
    EXPECT_LT(before, 0.01f);

    root->remove_child(&tab);
    app.shutdown();
    Application::Application::destroy();
}

} // namespace
