// The engine calls a plug-in in the order its format requires: a VST2
// plug-in is given the device's rate and block size while suspended, resumed
// before any audio, suspended before it is closed, and has its saved state
// restored; the scan loads it at the device's rate too. The plug-in built by
// the tests (tests/support/plugins/order_checking_vst.cpp) logs every call of
// interest and every breach of that order.
#include "audio/channel.h"
#include "audio/insert.h"
#include "audio/state_blob.h"
#include "tests/support/audio_track_song.h"
#include "tests/support/environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double rate = 48000.0;
constexpr int block = 256;
const juce::String checker = juce::String(VYR_TEST_PLUGIN_DIR) + "/OrderChecker-vst.so";

/// Collects the checker's log in a file of its own while it lives.
class order_log
{
public:
    order_log() : path_((vyr::test::fresh_folder("order") / "order.log").string())
    {
        std::remove(path_.c_str());
        ::setenv("VYR_ORDER_LOG", path_.c_str(), 1);
    }
    ~order_log() { ::unsetenv("VYR_ORDER_LOG"); }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> found;
        std::ifstream file(path_);
        for (std::string line; std::getline(file, line);)
            found.push_back(line);
        return found;
    }

    std::string text() const
    {
        std::string all;
        for (const auto& line : lines())
            all += line + "\n";
        return all;
    }

    std::vector<std::string> violations() const
    {
        std::vector<std::string> found;
        for (const auto& line : lines())
            if (line.find("VIOLATION") != std::string::npos)
                found.push_back(line);
        return found;
    }

    /// The number of the first instance that logged `event`, or "".
    std::string instance_with(const std::string& event) const
    {
        for (const auto& line : lines())
            if (const auto space = line.find(' '); space != std::string::npos && line.substr(space + 1) == event)
                return line.substr(0, space);
        return {};
    }

    /// The events of one instance, without its number.
    std::vector<std::string> events_of(const std::string& instance) const
    {
        std::vector<std::string> found;
        for (const auto& line : lines())
            if (line.rfind(instance + " ", 0) == 0)
                found.push_back(line.substr(instance.size() + 1));
        return found;
    }

private:
    std::string path_;
};

juce::PluginDescription describe(Audio::Context& context)
{
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : context.formatManager.getFormats())
        if (format->getName() == "VST")
            format->findAllTypesForFile(found, checker);
    if (found.isEmpty())
        return {};
    context.knownPlugins.addType(*found[0]);
    return *found[0];
}

std::ptrdiff_t position(const std::vector<std::string>& events, const std::string& event)
{
    const auto at = std::find(events.begin(), events.end(), event);
    return at == events.end() ? -1 : at - events.begin();
}

} // namespace

TEST(PluginCallOrder, AnInsertOfALoadedSongIsResumedBeforeItsAudioAndSuspendedBeforeItCloses)
{
    order_log log;
    {
        vyr::test::offline_song s(rate, block);
        s.song->endBeats = 100000.0;
        auto& track = s.song->create_track(Audio::Track::audio);
        s.song->mixer->connect(track.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
        const auto description = describe(s.context);
        ASSERT_FALSE(description.fileOrIdentifier.isEmpty()) << log.text();

        // As a song's reader makes it: with the state the song saved.
        juce::MemoryBlock state;
        {
            // The format's own wrapping of a chunk, as getStateInformation writes it.
            juce::String error;
            auto probe = s.context.formatManager.createPluginInstance(description, rate, block, error);
            ASSERT_NE(probe, nullptr) << error;
            probe->getStateInformation(state);
        }
        auto insert = std::make_unique<Audio::Insert>(Application::Object::genRandomId(), track.channel(), description,
                                                      2, 2, Audio::encode_state(state), s.context);
        track.channel()->emplace_insert(0, std::move(insert));
        s.post(Audio::TransportCommand::Play);
        s.blocks(20);
        auto& slot = track.channel()->inserts[0];
        slot.setEnabled(false);
        s.blocks(4);
        slot.finishSwitchingOff();
        slot.setEnabled(true);
        s.blocks(4);
        // The device stops and starts again while the slot is switched off.
        slot.setEnabled(false);
        s.blocks(4);
        slot.finishSwitchingOff();
        s.context.sequencer.audioDeviceStopped();
        s.context.sequencer.audioDeviceAboutToStart(&s.device);
        slot.setEnabled(true);
        s.blocks(4);
        track.channel()->erase_insert(&slot);
        s.blocks(4);
    }
    EXPECT_TRUE(log.violations().empty()) << log.text();
    // The insert is the instance whose saved state was restored.
    const auto events = log.events_of(log.instance_with("set state order-checker-state"));
    ASSERT_FALSE(events.empty()) << log.text();
    const auto resumed = position(events, "resume");
    ASSERT_GE(resumed, 0) << log.text();
    EXPECT_LT(position(events, "rate 48000"), resumed) << log.text();
    EXPECT_LT(position(events, "block 256"), resumed) << log.text();
    EXPECT_GE(position(events, "set state order-checker-state"), 0) << log.text();
    EXPECT_EQ(events.back(), "close") << log.text();
}

TEST(PluginCallOrder, TheScanLoadsAPluginAtTheDevicesRate)
{
    order_log log;
    vyr::test::offline_song s(rate, block);
    ASSERT_FALSE(describe(s.context).fileOrIdentifier.isEmpty()) << log.text();
    const auto events = log.events_of(log.instance_with("created"));
    EXPECT_GE(position(events, "host rate 48000"), 0) << log.text();
    EXPECT_GE(position(events, "rate 48000"), 0) << log.text();
    EXPECT_EQ(position(events, "rate 44100"), -1) << log.text();
    EXPECT_TRUE(log.violations().empty()) << log.text();
}
