// The engine root against a real JACK server with the dummy backend; the
// tests of this folder run one at a time (see tests/CMakeLists.txt).
#include "application/application.h"
#include "application/settings.h"
#include "audio/context.h"
#include "audio/patchbay.h"
#include "tests/support/environment.h"
#include "tests/support/jack_server.h"

#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <chrono>

namespace {

/// Counts the device's callbacks and the frames they carried.
struct CountingCallback final : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext(const float* const*, int, float* const* outputs, int outputCount, int frames,
                                          const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < outputCount; ++c)
            if (outputs[c] != nullptr)
                juce::FloatVectorOperations::clear(outputs[c], frames);
        callbacks.fetch_add(1);
        samples.fetch_add(frames);
        lastBlock.store(frames);
    }
    void audioDeviceAboutToStart(juce::AudioIODevice*) override { starts.fetch_add(1); }
    void audioDeviceStopped() override {}

    std::atomic<long> callbacks { 0 };
    std::atomic<long> samples { 0 };
    std::atomic<int> lastBlock { 0 };
    std::atomic<int> starts { 0 };
};

struct EngineRoot : testing::Test
{
    void SetUp() override
    {
        Application::Application::get().pimpl().initialize();
        crashedFile = juce::File((vyr::test::fresh_folder("engine") / ".crashed_plugins").string());
    }
    void TearDown() override { Application::Application::destroy(); }

    juce::File crashedFile;
};

std::unique_ptr<juce::XmlElement> pluginListWith(const juce::String& name)
{
    juce::KnownPluginList list;
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = "VST3";
    d.fileOrIdentifier = "/usr/lib/vst3/" + name + ".vst3";
    list.addType(d);
    return list.createXml();
}

} // namespace

TEST_F(EngineRoot, OpensTheDefaultDeviceAndRunsAtTheServersRate)
{
    vyr::test::jack_server server(44100, 512);
    ASSERT_TRUE(server.ready()) << "jackd did not start";

    const auto plugins = pluginListWith("ZamComp");
    Audio::Context context(nullptr, plugins.get(), crashedFile);
    auto* device = context.deviceManager.getCurrentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getTypeName(), "JACK");
    EXPECT_EQ(device->getName(), "system");
    EXPECT_EQ(device->getCurrentSampleRate(), 44100.0); // the server's rate, not one we asked for
    EXPECT_EQ(device->getCurrentBufferSizeSamples(), 512);
    EXPECT_GE(device->getOutputChannelNames().size(), 1);
    EXPECT_EQ(Application::settings::load_string("currentAudioDevice"), "system");

    // The engine's other parts are in place.
    ASSERT_EQ(context.formatManager.getNumFormats(), 3);
    EXPECT_EQ(context.formatManager.getFormat(0)->getName(), "LV2");
    EXPECT_EQ(context.formatManager.getFormat(1)->getName(), "VST");
    EXPECT_EQ(context.formatManager.getFormat(2)->getName(), "VST3");
    EXPECT_EQ(context.knownPlugins.getNumTypes(), 1);
    EXPECT_EQ(context.customPlugins.descriptions.size(), 2u);
    EXPECT_EQ(context.crashedPluginsFile, crashedFile);

    CountingCallback counter;
    context.deviceManager.addAudioCallback(&counter);
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return counter.callbacks.load() > 0; }));
    const long startSamples = counter.samples.load();
    const auto start = std::chrono::steady_clock::now();
    vyr::test::run_main_loop_for(std::chrono::seconds(2));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    context.deviceManager.removeAudioCallback(&counter);

    EXPECT_EQ(counter.lastBlock.load(), 512);
    const double measuredRate = static_cast<double>(counter.samples.load() - startSamples) / seconds;
    EXPECT_NEAR(measuredRate, 44100.0, 44100.0 * 0.2);
}

TEST_F(EngineRoot, RestoresAStoredDeviceStateAndFallsBackToTheDefaultDevice)
{
    vyr::test::jack_server server;
    ASSERT_TRUE(server.ready()) << "jackd did not start";

    {
        Audio::Context context(nullptr, nullptr, crashedFile);
        // The user keeps only the first output: the manager now has explicit settings.
        auto setup = context.deviceManager.getAudioDeviceSetup();
        setup.useDefaultOutputChannels = false;
        setup.outputChannels.clear();
        setup.outputChannels.setBit(0);
        ASSERT_EQ(context.deviceManager.setAudioDeviceSetup(setup, true), "");
        const auto state = context.deviceManager.createStateXml();
        ASSERT_NE(state, nullptr);
        Application::settings::user().setValue("audioDeviceState", state.get());
    }

    const auto stored = Application::settings::user().getXmlValue("audioDeviceState");
    ASSERT_NE(stored, nullptr);
    {
        Audio::Context context(stored.get(), nullptr, crashedFile);
        auto* device = context.deviceManager.getCurrentAudioDevice();
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->getName(), "system");
        // The server shows a new connection from its next cycle on, which a loaded machine delays:
        // the device learns of it through the server's notification.
        EXPECT_TRUE(vyr::test::run_main_loop_until([&] { return device->getActiveOutputChannels().countNumberOfSetBits() >= 1; }));
        EXPECT_EQ(device->getActiveOutputChannels().countNumberOfSetBits(), 1);
        EXPECT_TRUE(device->getActiveOutputChannels()[0]);
    }

    // A stored device that is gone: the default one opens instead, with its default channels.
    juce::XmlElement gone("DEVICESETUP");
    gone.setAttribute("deviceType", "ALSA");
    gone.setAttribute("audioOutputDeviceName", "Vanished USB interface");
    gone.setAttribute("audioInputDeviceName", "Vanished USB interface");
    Application::settings::save_string("currentAudioDevice", "");
    Audio::Context context(&gone, nullptr, crashedFile);
    auto* device = context.deviceManager.getCurrentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getName(), "system");
    EXPECT_TRUE(vyr::test::run_main_loop_until([&] { return device->getActiveOutputChannels().countNumberOfSetBits() >= 2; }));
    EXPECT_EQ(Application::settings::load_string("currentAudioDevice"), "system");
}

TEST_F(EngineRoot, WithoutAnyOutputDeviceConstructionFailsWithTheMessage)
{
    if (vyr::test::machine_has_sound_card())
        GTEST_SKIP() << "this machine has a sound card, so an output device always exists";
    vyr::test::no_jack_server noServer;
    try
    {
        Audio::Context context(nullptr, nullptr, crashedFile);
        FAIL() << "an engine root was built without an output device";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(),
                     "Could not find any audio output device. Please connect an audio device or select a different "
                     "one as the system default device");
    }
    // Nothing was left behind half-built: with a server, the next engine root starts.
    vyr::test::jack_server server;
    ASSERT_TRUE(server.ready());
    Audio::Context context(nullptr, nullptr, crashedFile);
    EXPECT_NE(context.deviceManager.getCurrentAudioDevice(), nullptr);
}

TEST_F(EngineRoot, TheApplicationStartsItFromItsSettingsOrFailsWithTheMessage)
{
    auto& app = Application::Application::get().pimpl();
    if (!vyr::test::machine_has_sound_card())
    {
        vyr::test::no_jack_server noServer;
        try
        {
            app.start_engine();
            FAIL() << "the application started without an output device";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), Audio::Context::noOutputDeviceMessage);
        }
        EXPECT_EQ(app.engine(), nullptr);
        EXPECT_EQ(app.patchbay(), nullptr);
    }

    vyr::test::jack_server server;
    ASSERT_TRUE(server.ready()) << "jackd did not start";
    // The stored list of plug-ins is the engine's from the start.
    Application::settings::user().setValue("pluginList", pluginListWith("ZamComp").get());
    app.start_engine();
    ASSERT_NE(app.engine(), nullptr);
    ASSERT_NE(app.patchbay(), nullptr);
    EXPECT_EQ(app.engine()->knownPlugins.getNumTypes(), 1);
    EXPECT_EQ(app.engine()->crashedPluginsFile.getFileName(), ".crashed_plugins");
    EXPECT_EQ(app.engine()->crashedPluginsFile.getParentDirectory(),
              Application::settings::user().getFile().getParentDirectory());
    // The device plays the main graph, and the device's outputs are the patch bay's.
    EXPECT_EQ(app.engine()->sequencer.currentProcessor(), &app.engine()->graph);
    EXPECT_NE(app.patchbay()->master(), nullptr);
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return app.engine()->sequencer.sampleRate() == 48000.0; }));
    // Shut-down detaches the engine from the device first.
    app.shutdown();
    EXPECT_EQ(app.engine()->sequencer.currentProcessor(), nullptr);
    // The engine goes before its server does.
    Application::Application::destroy();
}

TEST_F(EngineRoot, TheDeviceWatchActsOnlyWhenTheMidiDevicesChange)
{
    vyr::test::jack_server server;
    ASSERT_TRUE(server.ready()) << "jackd did not start";
    Audio::Context context(nullptr, nullptr, crashedFile);
    CountingCallback counter;
    context.deviceManager.addAudioCallback(&counter);

    std::pair<int, int> midi { 0, 0 };
    int sweeps = 0;
    int transactions = 0;
    context.watchHooks.countMidiDevices = [&] { return midi; };
    context.watchHooks.silenceMidiTracks = [&] { ++sweeps; };
    context.watchHooks.applyAudioChanges = [&](const std::function<void()>& change) {
        ++transactions;
        change();
    };
    context.check_stale_midi_inputs(); // remembers the counts of the process's first tick
    context.check_stale_midi_inputs();
    EXPECT_EQ(sweeps, 0);
    EXPECT_EQ(transactions, 0);

    struct Case
    {
        const char* what;
        const char* current;
        const char* preferred;
        bool reopens;
    };
    const Case cases[] = {
        { "the current device is still there and none is preferred", "system", "", false },
        { "the current device is still there and is the preferred one", "system", "system", false },
        { "the current device vanished, the preferred one is present", "Vanished USB interface", "system", true },
        { "the current device vanished, nothing is preferred", "Vanished USB interface", "", true },
    };
    for (const auto& c : cases)
    {
        Application::settings::save_string("currentAudioDevice", c.current);
        Application::settings::save_string("preferredAudioDevice", c.preferred);
        const int startsBefore = counter.starts.load();
        const int sweepsBefore = sweeps;
        const int transactionsBefore = transactions;
        midi.first += 1; // a keyboard is plugged in

        context.check_stale_midi_inputs();

        EXPECT_EQ(sweeps, sweepsBefore + 1) << c.what;
        EXPECT_EQ(transactions, transactionsBefore + 1) << c.what;
        EXPECT_EQ(counter.starts.load() > startsBefore, c.reopens) << c.what;
        EXPECT_EQ(Application::settings::load_string("currentAudioDevice"), "system") << c.what;
        auto* device = context.deviceManager.getCurrentAudioDevice();
        ASSERT_NE(device, nullptr) << c.what;
        EXPECT_EQ(context.deviceManager.getAudioDeviceSetup().outputDeviceName, "system") << c.what;

        context.check_stale_midi_inputs(); // the same counts again: nothing happens
        EXPECT_EQ(sweeps, sweepsBefore + 1) << c.what;
    }
    context.deviceManager.removeAudioCallback(&counter);
}
