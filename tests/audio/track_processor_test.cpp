// The track processor base: the beat interval of a block, the detached and
// killed states, gathering MIDI along cables and publishing a track's MIDI.
#include "audio/channel.h"
#include "audio/mixer.h"
#include "audio/patchbay.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using Audio::Track;

class TrackProcessorBase : public testing::Test
{
protected:
    /// Runs one block of `audio` and `midi` through the processor, as the graph would.
    static void run(Track& track, juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
    {
        track.processor()->processBlock(audio, midi);
    }

    static std::vector<std::uint8_t> bytes(const Midi::Message& message) { return message.bytes(); }

    /// Plays `messages` live into `track` for one block, through a hardware
    /// input cabled to it: a MIDI track passes live input on, and drops what
    /// the graph put in its buffer.
    void playLive(Track& track, const std::vector<Midi::Message>& messages)
    {
        if (keys_ == nullptr)
        {
            auto terminal = std::make_unique<Audio::Terminal>(Application::Object::genRandomId(), "Keys",
                                                              s.patchbay.midiInputs, 0, Audio::Terminal::midi, true,
                                                              std::vector<int> { Audio::midiPin }, -1, s.context);
            keys_ = &s.patchbay.midiInputs.adopt(std::move(terminal));
            keys_->inlineName = Midi::hardware_input_t::pack("Keys");
        }
        if (cabled_.insert(&track).second)
            s.song->mixer->connect(keys_, track.channel()->midiInputs.at(0), {}, {});
        std::int64_t sequence = 0;
        for (const auto& message : messages)
            keys_->events.push_back({ keys_->inlineName, ++sequence, message });
        juce::AudioBuffer<float> none(0, 256);
        juce::MidiBuffer midi;
        run(track, none, midi);
        keys_->events.clear();
    }

    vyr::test::offline_song s { 44100.0 };

private:
    Audio::Terminal* keys_ = nullptr;
    std::set<Track*> cabled_;
};

TEST_F(TrackProcessorBase, TurnsTheBlockIntoBeatsAtTheTransportsPosition)
{
    Track& track = s.song->create_track(Track::audio);
    s.transport().position = 44100;
    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer midi;
    run(track, audio, midi);
    EXPECT_DOUBLE_EQ(track.processor()->lastBlockBegin.load(), 2.0);
    EXPECT_NEAR(track.processor()->lastBlockEnd.load() - 2.0, 0.023219954648526078, 1e-12);
    EXPECT_EQ(track.processor()->getInputChannelName(0), "1");
    EXPECT_EQ(track.processor()->getOutputChannelName(1), "2");
}

TEST_F(TrackProcessorBase, ADetachedProcessorIsSilentAndReachesNothing)
{
    Track& track = s.song->create_track(Track::midi);
    auto* processor = track.processor();
    processor->detached = true;
    juce::AudioBuffer<float> audio(2, 256);
    audio.setSample(1, 7, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 3);
    s.transport().position = 1000;
    run(track, audio, midi);
    EXPECT_EQ(audio.getMagnitude(0, 256), 0.0f);
    EXPECT_TRUE(midi.isEmpty());
    EXPECT_TRUE(track.outputEvents.empty());
    EXPECT_EQ(processor->lastBlockEnd.load(), 0.0); // the block was never rendered
}

TEST_F(TrackProcessorBase, TheKillButtonSilencesExactlyOneBlockAndItsMidiInput)
{
    Track& player = s.song->create_track(Track::midi);
    Track& listener = s.song->create_track(Track::instrument);
    s.song->mixer->connect(player.channel()->midiOutputs.at(0), listener.channel()->midiInputs.at(0), {}, {});
    // A new key each time: a key still held is not struck again.
    const auto note = [&](std::uint8_t key) { playLive(player, { Midi::Message::inline_message(0x90, key, 64) }); };

    juce::AudioBuffer<float> audio(2, 128);
    juce::MidiBuffer midi;
    note(64);
    listener.processor()->silenceNextBlock = true;
    midi.addEvent(juce::MidiMessage::noteOn(2, 50, 0.5f), 0);
    run(listener, audio, midi);
    EXPECT_TRUE(listener.processor()->inputEvents.empty());
    // Only the silencing messages go out: no note of this block.
    for (const auto event : midi)
        EXPECT_FALSE(event.getMessage().isNoteOn()) << event.getMessage().getDescription();
    EXPECT_FALSE(listener.processor()->silenceNextBlock.load());

    note(65);
    run(listener, audio, midi);
    ASSERT_EQ(listener.processor()->inputEvents.size(), 1u); // the next block hears its cables again
    EXPECT_EQ(bytes(listener.processor()->inputEvents[0].message), (std::vector<std::uint8_t> { 0x90, 65, 64 }));
}

TEST_F(TrackProcessorBase, PublishesTheTracksMidiWholeWithRisingSequenceNumbers)
{
    Track& first = s.song->create_track(Track::midi);
    Track& second = s.song->create_track(Track::midi);
    const std::uint8_t sysex[] = { 0xF0, 0x43, 0x10, 0xF7 };
    playLive(first, { Midi::Message::from_bytes(sysex, 4), Midi::Message::inline_message(0x90, 0x3C, 0x64),
                      Midi::Message::inline_message(0xC0, 0x05) });
    playLive(second, { Midi::Message::inline_message(0x90, 0x3D, 0x64) });

    const auto& published = first.outputEvents;
    // Messages of one time leave in message order: shorter ones first.
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(bytes(published[0].message), (std::vector<std::uint8_t> { 0xC0, 0x05 }));
    EXPECT_EQ(published[1].message.size(), 3u);
    EXPECT_FALSE(published[1].message.is_heap());
    EXPECT_EQ(bytes(published[2].message), (std::vector<std::uint8_t> { 0xF0, 0x43, 0x10, 0xF7 }));
    EXPECT_TRUE(published[2].message.is_heap());
    for (const auto& event : published)
        EXPECT_EQ(std::get<Midi::channel_input_t>(event.address).track, first.id());
    ASSERT_EQ(second.outputEvents.size(), 1u);
    EXPECT_LT(published[0].sequence, published[1].sequence);
    EXPECT_LT(published[1].sequence, published[2].sequence);
    EXPECT_LT(published[2].sequence, second.outputEvents[0].sequence);
}

TEST_F(TrackProcessorBase, GathersFromTracksAndHardwareInputsAlongTheCablesInOrder)
{
    Track& keyboard = s.song->create_track(Track::midi);
    Track& synth = s.song->create_track(Track::instrument);
    auto hardware = std::make_unique<Audio::Terminal>(Application::Object::genRandomId(), "Pads", s.patchbay.midiInputs,
                                                      0, Audio::Terminal::midi, true, std::vector<int> { Audio::midiPin },
                                                      -1, s.context);
    Audio::Terminal& pads = s.patchbay.midiInputs.adopt(std::move(hardware));
    pads.inlineName = Midi::hardware_input_t::pack("Pads");
    pads.events.push_back({ pads.inlineName, 7, Midi::Message::inline_message(0x91, 40, 100) });

    s.song->mixer->connect(&pads, synth.channel()->midiInputs.at(0), {}, {});
    s.song->mixer->connect(keyboard.channel()->midiOutputs.at(0), synth.channel()->midiInputs.at(0), {}, {});
    s.song->mixer->connect(nullptr, synth.channel()->midiInputs.at(0), "Unplugged", {});

    playLive(keyboard, { Midi::Message::inline_message(0x90, 72, 127) });

    juce::AudioBuffer<float> audio(2, 64);
    juce::MidiBuffer midi;
    run(synth, audio, midi);
    const auto& gathered = synth.processor()->inputEvents;
    ASSERT_EQ(gathered.size(), 2u);
    EXPECT_EQ(std::get<Midi::hardware_input_t>(gathered[0].address), Midi::hardware_input_t::pack("Pads"));
    EXPECT_EQ(gathered[0].sequence, 7);
    EXPECT_EQ(std::get<Midi::channel_input_t>(gathered[1].address).track, keyboard.id());

    // An audio track gathers no MIDI.
    Track& audioTrack = s.song->create_track(Track::audio);
    s.song->mixer->connect(keyboard.channel()->midiOutputs.at(0), audioTrack.channel()->midiInputs.at(0), {}, {});
    run(audioTrack, audio, midi);
    EXPECT_TRUE(audioTrack.processor()->inputEvents.empty());
}

TEST_F(TrackProcessorBase, TheDeviceWatchEndsEveryNoteOnInstrumentAndMidiTracksOnce)
{
    Track& instrument = s.song->create_track(Track::instrument);
    Track& midiTrack = s.song->create_track(Track::midi);
    Track& audioTrack = s.song->create_track(Track::audio);
    Track& command = s.song->create_track(Track::command);
    s.context.silenceMidiTracks();
    EXPECT_TRUE(instrument.processor()->allNotesOffPending());
    EXPECT_TRUE(midiTrack.processor()->allNotesOffPending());
    EXPECT_FALSE(audioTrack.processor()->allNotesOffPending());
    EXPECT_FALSE(command.processor()->allNotesOffPending());

    // One channel per block, in order, until all sixteen are done.
    juce::AudioBuffer<float> audio(2, 256);
    std::vector<std::vector<std::uint8_t>> sent;
    std::size_t published = 0;
    for (int block = 0; block < 16; ++block)
    {
        juce::MidiBuffer midi;
        run(instrument, audio, midi);
        for (const auto event : midi)
        {
            EXPECT_EQ(event.samplePosition, 0);
            sent.emplace_back(event.data, event.data + event.numBytes);
        }
        published += instrument.outputEvents.size(); // tracks cabled from it hear them too
    }
    EXPECT_FALSE(instrument.processor()->allNotesOffPending());
    ASSERT_EQ(sent.size(), 16u * 130u); // every message, none dropped on the way
    EXPECT_EQ(published, sent.size());
    for (int channel = 0; channel < 16; ++channel)
    {
        const auto base = static_cast<std::size_t>(channel) * 130u;
        for (int noteNumber = 0; noteNumber < 128; ++noteNumber)
            ASSERT_EQ(sent[base + static_cast<std::size_t>(noteNumber)],
                      (std::vector<std::uint8_t> { static_cast<std::uint8_t>(0x80 + channel),
                                                   static_cast<std::uint8_t>(noteNumber), 0 }));
        EXPECT_EQ(sent[base + 128], (std::vector<std::uint8_t> { static_cast<std::uint8_t>(0xB0 + channel), 123, 0 }));
        EXPECT_EQ(sent[base + 129], (std::vector<std::uint8_t> { static_cast<std::uint8_t>(0xB0 + channel), 120, 0 }));
    }

    juce::MidiBuffer next;
    run(instrument, audio, next);
    EXPECT_TRUE(next.isEmpty());
}

TEST_F(TrackProcessorBase, AudioTracksPassTheirInputWhileAuditionedAndAddTheDenormalGuard)
{
    Track& track = s.song->create_track(Track::audio);
    juce::AudioBuffer<float> audio(2, 64);
    juce::MidiBuffer midi;
    audio.clear();
    audio.setSample(0, 1, 0.5f);
    run(track, audio, midi);
    EXPECT_EQ(audio.getSample(0, 1), 0.0f); // not auditioned, not fed by tracks: silent
    EXPECT_FALSE(track.processor()->monitoring.load());

    track.processor()->audition = true;
    audio.clear();
    audio.setSample(0, 1, 0.5f);
    run(track, audio, midi);
    EXPECT_EQ(audio.getSample(0, 1), 0.5f);
    EXPECT_TRUE(track.processor()->monitoring.load());
    // Even samples of the first half get a tiny offset, so that silence never turns denormal.
    EXPECT_EQ(audio.getSample(1, 0), 1.0e-10f);
    EXPECT_EQ(audio.getSample(1, 30), 1.0e-10f);
    EXPECT_EQ(audio.getSample(1, 31), 0.0f);
    EXPECT_EQ(audio.getSample(1, 32), 0.0f);
}

} // namespace
