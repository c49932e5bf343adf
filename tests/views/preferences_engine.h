#pragma once
// The application with an engine over test devices, for the preference tabs:
// a device type offering a few devices (one that never opens), MIDI ports of
// the test's making, alerts answered and recorded, and a root node on the
// application's stage.
#include "application/application.h"

#include <juce_data_structures/juce_data_structures.h>
#include "audio/context.h"
#include "audio/patchbay.h"
#include "tests/support/device_doubles.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vyr::test {

struct preferences_engine : testing::Test
{
    explicit preferences_engine(std::vector<fake_device_spec> devices = default_devices())
    {
        auto& app = Application::Application::get().pimpl();
        app.initialize();
        // Each test starts from empty settings, also when one program runs them all
        // (the common settings are the user settings' fallback).
        app.properties().getUserSettings()->clear();
        app.properties().getCommonSettings(true)->clear();
        auto engine = std::make_unique<Audio::Context>(Audio::Context::NoDevice {});
        auto made = std::make_unique<fake_audio_device_type>(std::move(devices));
        type = made.get();
        engine->deviceManager.addAudioDeviceType(std::move(made));
        engine->deviceManager.setCurrentAudioDeviceType(fake_audio_device_type::typeName, true);
        EXPECT_EQ(open_fake_device(engine->deviceManager, "Desk"), "");
        app.use_engine(std::move(engine));
        app.ask = [this](const std::string&, const std::string& message, const std::vector<std::string>&) {
            alerts.push_back(message);
            return 0;
        };
        root = stage().root(std::make_shared<kiv::node>(stage(), nullptr));
        kiv::detail::impl_of(stage()).content_resized({ 1015, 600 });
    }
    ~preferences_engine() override
    {
        if (auto* engine = Application::Application::get().pimpl().engine())
            engine->deviceManager.closeAudioDevice();
        Application::Application::destroy();
    }

    static std::vector<fake_device_spec> default_devices()
    {
        return { { "Desk", 2, 2, { 44100.0, 48000.0 }, { 64, 256, 512 } },
                 { "Studio Interface", 4, 4, { 44100.0, 48000.0, 96000.0 }, { 128, 256 } },
                 { "Trio", 3, 2 },
                 { "Broken", 2, 2, { 48000.0 }, { 256 }, "The device is busy" } };
    }

    static kiv::stage& stage() { return *Application::Application::get().stage(); }
    static Audio::Context& engine() { return *Application::Application::get().pimpl().engine(); }
    static Audio::Patchbay& patchbay() { return *Application::Application::get().pimpl().patchbay(); }
    static juce::AudioIODevice* device() { return engine().deviceManager.getCurrentAudioDevice(); }

    fake_midi_ports ports;
    fake_audio_device_type* type = nullptr;
    std::vector<std::string> alerts;
    kiv::node* root = nullptr;
};

} // namespace vyr::test
