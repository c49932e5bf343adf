#include "model/audio_clip.h"
#include "model/exceptions.h"
#include "model/guid.h"
#include "model/midi_clip.h"
#include "model/thumbnail_processor.h"
#include "tests/model/media_tools.h"
#include "tests/model/score_fixture.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace fs = boost::filesystem;

namespace {

using Score::Region;

/// Saving a song and opening it again, on one engine.
class SongRoundTrip : public testing::Test
{
protected:
    void SetUp() override
    {
        Audio::Transport::defSampleRate = 44100.0;
        song = std::make_unique<Application::Document>(Application::Object::genRandomId(), "Song", nullptr, root.context,
                                                       root.patchbay);
        song->set_folder(folder);
        track = &song->create_track(Audio::Track::audio);
    }

    std::shared_ptr<Score::Loop> addLoop(double begin, double end, Region::Type type)
    {
        auto loop = std::dynamic_pointer_cast<Score::Loop>(
            Region::make_region(&track->regions, { begin, end }, type, "", 0, true, false, true, 0));
        Score::RegionSequence::Locker(track->regions).push_back(loop);
        return loop;
    }

    std::shared_ptr<Audio::Clip> audioClip(int frames, double rate)
    {
        auto clip = std::make_shared<Audio::Clip>(song->clipRegistry, 1);
        clip->sample_rate = rate;
        const auto signal = vyr::test::test_signal(frames, 2);
        juce::AudioBuffer<float> block(2, frames);
        for (int f = 0; f < frames; ++f)
            block.setSample(0, f, signal[std::size_t(2 * f)]), block.setSample(1, f, signal[std::size_t(2 * f + 1)]);
        clip->buffer->copyFrom(0, block, frames);
        clip->minMaxThumbnail.init(frames, true);
        clip->rmsThumbnail.init(frames, false);
        Audio::build_thumbnails(*clip->buffer, clip->minMaxThumbnail, clip->rmsThumbnail);
        return clip;
    }

    /// Writes the song, forgets it and reads it back from the text of its project file.
    std::unique_ptr<juce::XmlElement> saveAndReopen()
    {
        auto element = song->write();
        const auto text = element->toString();
        track = nullptr;
        song.reset();
        return reopen(text);
    }

    std::unique_ptr<juce::XmlElement> reopen(const juce::String& text)
    {
        auto element = juce::parseXML(text);
        song = std::make_unique<Application::Document>(element.get(), root.context, root.patchbay, folder, nullptr);
        track = song->tracks.empty() ? nullptr : &song->tracks[song->tracks.size() - 1];
        return element;
    }

    std::shared_ptr<Score::Loop> loopAt(std::size_t i)
    {
        Score::RegionSequence::Locker locker(track->regions);
        return std::dynamic_pointer_cast<Score::Loop>(locker[i]);
    }

    fs::path media(const Application::uuid& id, const char* suffix) const
    {
        return folder / (std::string(suffix) == ".mid" ? "midi" : "audio") / (qv::guid::toString(id) + suffix);
    }

    vyr::test::offline_engine_root root { 44100.0 };
    fs::path folder = vyr::test::fresh_folder("songs") / "Song.vyr";
    std::unique_ptr<Application::Document> song;
    Audio::Track* track = nullptr;
};

TEST_F(SongRoundTrip, OnlyReferencedClipsAndTheirMediaAreWrittenAndReadBack)
{
    const auto take = audioClip(70000, 48000);
    const auto panic = audioClip(1000, 44100);
    auto midi = std::make_shared<Midi::Clip>(song->clipRegistry, 2);
    midi->edit_events([](Midi::EventSequence& events) {
        events.insert({ 0.5, Midi::Message::inline_message(0x90, 60, 100) });
        events.insert({ 1.5, Midi::Message::inline_message(0x80, 60, 0) });
    });
    const auto unused = audioClip(10, 44100);
    const auto record = addLoop(0, 4, Region::RecordLoop);
    record->performance(take);
    record->panic_take(panic);
    addLoop(4, 8, Region::PlayLoop)->performance(midi);
    const auto ids = std::vector { take->id(), panic->id(), midi->id() };

    const auto element = saveAndReopen();
    const auto* registry = element->getChildByName("clipRegistry");
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->getNumChildElements(), 3);
    EXPECT_TRUE(fs::exists(media(ids[0], ".wav")));
    EXPECT_TRUE(fs::exists(media(ids[1], ".minmax.thumb")));
    EXPECT_TRUE(fs::exists(media(ids[2], ".mid")));
    EXPECT_FALSE(fs::exists(media(unused->id(), ".wav")));

    ASSERT_EQ(song->clipRegistry.clips.size(), 3u);
    const auto loadedTake = std::dynamic_pointer_cast<Audio::Clip>(loopAt(0)->current_take());
    ASSERT_NE(loadedTake, nullptr);
    EXPECT_EQ(loadedTake->id(), ids[0]);
    EXPECT_EQ(loadedTake->sample_rate, 48000);
    ASSERT_EQ(loadedTake->frames(), 70000);
    EXPECT_EQ(loadedTake->buffer->sample(1, 69999), take->buffer->sample(1, 69999));
    EXPECT_EQ(loopAt(0)->panic_take()->id(), ids[1]);
    const auto loadedMidi = std::dynamic_pointer_cast<Midi::Clip>(loopAt(1)->current_take());
    ASSERT_NE(loadedMidi, nullptr);
    EXPECT_EQ(loadedMidi->events().size(), 2u);
    EXPECT_EQ(loadedMidi->length(), 1.5);
}

TEST_F(SongRoundTrip, AClipNoLoopUsesIsReadButNotWrittenAgain)
{
    addLoop(0, 4, Region::RecordLoop)->performance(audioClip(100, 44100));
    const auto element = song->write();
    auto* registry = element->getChildByName("clipRegistry");
    auto* extra = new juce::XmlElement(*registry->getFirstChildElement());
    const auto extraId = Application::Object::genRandomId();
    extra->setAttribute("id", juce::String(qv::guid::toString(extraId)));
    registry->addChildElement(extra);
    const auto text = element->toString();
    track = nullptr;
    song.reset();
    reopen(text);
    EXPECT_EQ(song->clipRegistry.clips.size(), 2u);
    EXPECT_NE(song->clipRegistry.find(extraId), nullptr);
    EXPECT_EQ(song->write()->getChildByName("clipRegistry")->getNumChildElements(), 1);
}

TEST_F(SongRoundTrip, MissingAndDamagedMediaAreRepairedOrLeftEmpty)
{
    const auto kept = audioClip(4000, 44100);
    const auto deleted = audioClip(4000, 44100);
    addLoop(0, 4, Region::RecordLoop)->performance(kept);
    addLoop(4, 8, Region::RecordLoop)->performance(deleted);
    const auto keptId = kept->id();
    const auto deletedId = deleted->id();
    const auto text = song->write()->toString();
    track = nullptr;
    song.reset();

    fs::remove(media(keptId, ".minmax.thumb"));
    fs::remove(media(deletedId, ".wav"));
    reopen(text);
    const auto repaired = std::dynamic_pointer_cast<Audio::Clip>(song->clipRegistry.find(keptId));
    ASSERT_NE(repaired, nullptr);
    EXPECT_EQ(repaired->frames(), 4000);
    ASSERT_FALSE(repaired->minMaxThumbnail.levels.empty()) << "no thumbnail rebuilt from the audio";
    EXPECT_EQ(repaired->minMaxThumbnail.levels[0].size(), 500u) << "rebuilt from the audio";
    EXPECT_TRUE(fs::exists(media(keptId, ".minmax.thumb"))) << "and written again for a saved song";
    const auto silent = std::dynamic_pointer_cast<Audio::Clip>(song->clipRegistry.find(deletedId));
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->frames(), 0);
    EXPECT_EQ(silent->length(), 0.0);
}

TEST_F(SongRoundTrip, TheWavDecidesTheRateAndOtherLayoutsAreConverted)
{
    const auto clip = audioClip(1000, 44100);
    addLoop(0, 4, Region::RecordLoop)->performance(clip);
    const auto id = clip->id();
    const auto text = song->write()->toString();
    track = nullptr;
    song.reset();

    // Replace the clip's media by a 16-bit mono file at 48 kHz made by sox.
    const auto raw = folder / "mono.raw";
    vyr::test::write_raw_floats(raw, vyr::test::test_signal(3000, 1));
    const auto made = vyr::test::run_tool("sox -t raw -r 48000 -e floating-point -b 32 -c 1 " + vyr::test::quoted(raw)
                                          + " -b 16 -e signed-integer " + vyr::test::quoted(media(id, ".wav")));
    ASSERT_EQ(made.status, 0) << made.output;
    reopen(text);
    const auto loaded = std::dynamic_pointer_cast<Audio::Clip>(song->clipRegistry.find(id));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->sample_rate, 48000);
    ASSERT_EQ(loaded->frames(), 3000);
    EXPECT_NEAR(loaded->buffer->sample(0, 2000), vyr::test::test_signal(3000, 1)[2000], 1.0f / 16384);
    EXPECT_EQ(loaded->buffer->sample(0, 2000), loaded->buffer->sample(1, 2000));
}

TEST_F(SongRoundTrip, ClipTypesOfTheRegistry)
{
    const auto registryWith = [&](const std::string& clip) {
        return "<document id=\"" + std::string(32, '1') + "\"><transport bpm=\"120\"/><clipRegistry parent=\"" + std::string(32, '1') + "\">"
               + clip + "</clipRegistry><array name=\"tracks\"/></document>";
    };
    song.reset();
    reopen(registryWith("<clip id=\"" + std::string(32, 'a') + "\" take=\"2\" tempo=\"0\"/>"));
    ASSERT_EQ(song->clipRegistry.clips.size(), 1u);
    const auto audio = std::dynamic_pointer_cast<Audio::Clip>(song->clipRegistry.clips[0]);
    ASSERT_NE(audio, nullptr) << "no clipType is an audio clip";
    EXPECT_EQ(audio->take, 2);
    EXPECT_EQ(audio->tempo, 60.0) << "a tempo of 0 is held to the range";
    EXPECT_EQ(audio->frames(), 0);

    for (const auto& [type, message] : { std::pair { "2", "Incorrect clip type: 2" }, { "-3", "Incorrect clip type: -3" } })
    {
        song.reset();
        try
        {
            reopen(registryWith(std::string("<clip clipType=\"") + type + "\"/>"));
            ADD_FAILURE() << type;
        }
        catch (const Application::Exception& e)
        {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

// One table of damage a song on disk can suffer: each gives its clear
// error or its documented default when the song is opened, never a crash.
TEST_F(SongRoundTrip, DamagedSongsOpenWithAClearErrorOrTheirDefaults)
{
    struct Outcome
    {
        std::string error;  // empty: the song opens
        int audioFrames = 0;  // -1: some, fewer than written
        std::size_t midiEvents = 99;
        double bpm = 0;
    };
    struct Case
    {
        const char* what;
        std::function<void(juce::String& xml, const fs::path& wav, const fs::path& thumb, const fs::path& mid)> damage;
        Outcome expected;
    };
    const auto replace = [](juce::String& xml, const char* from, const char* to) { xml = xml.replace(from, to); };
    const auto overwrite = [](const fs::path& file, std::vector<unsigned char> bytes) { vyr::test::write_bytes(file, bytes); };
    const std::vector<Case> cases {
        { "nothing damaged", [](auto&...) {}, { "", 4000, 2, 120 } },
        { "no transport", [&](juce::String& xml, auto&...) { replace(xml, "<transport", "<transfer"); },
          { "The project file is corrupted: it has no transport" } },
        { "no clip registry", [&](juce::String& xml, auto&...) { replace(xml, "clipRegistry", "clipLibrary"); },
          { "The project file is corrupted: it has no clipRegistry" } },
        { "malformed tempo", [&](juce::String& xml, auto&...) { replace(xml, "bpm=\"120\"", "bpm=\"fast\""); }, { "", 4000, 2, 120 } },
        { "tempo out of range", [&](juce::String& xml, auto&...) { replace(xml, "bpm=\"120\"", "bpm=\"1000\""); }, { "", 4000, 2, 230 } },
        { "truncated wav", [](auto&, const fs::path& wav, auto&...) { fs::resize_file(wav, fs::file_size(wav) / 2); }, { "", -1, 2, 120 } },
        { "garbage wav", [&](auto&, const fs::path& wav, auto&...) { overwrite(wav, std::vector<unsigned char>(999, 0x61)); }, { "", 0, 2, 120 } },
        { "empty wav", [&](auto&, const fs::path& wav, auto&...) { overwrite(wav, {}); }, { "", 0, 2, 120 } },
        { "thumbnail with a huge count",
          [&](auto&, auto&, const fs::path& thumb, auto&) { overwrite(thumb, { 0, 0, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f }); },
          { "", 4000, 2, 120 } },
        { "MIDI file with division 0",
          [&](auto&, auto&, auto&, const fs::path& mid) { auto bytes = vyr::test::read_bytes(mid); bytes[12] = bytes[13] = 0; overwrite(mid, bytes); },
          { "", 4000, 0, 120 } },
        { "garbage MIDI file", [&](auto&, auto&, auto&, const fs::path& mid) { overwrite(mid, std::vector<unsigned char>(64, 0xff)); },
          { "", 4000, 0, 120 } },
    };
    for (const auto& c : cases)
    {
        SetUp();
        const auto audio = audioClip(4000, 44100);
        auto midi = std::make_shared<Midi::Clip>(song->clipRegistry, 2);
        midi->edit_events([](Midi::EventSequence& events) {
            events.insert({ 0.0, Midi::Message::inline_message(0x90, 60, 100) });
            events.insert({ 1.0, Midi::Message::inline_message(0x80, 60, 0) });
        });
        addLoop(0, 4, Region::RecordLoop)->performance(audio);
        addLoop(4, 8, Region::RecordLoop)->performance(midi);
        const auto audioId = audio->id();
        const auto midiId = midi->id();
        auto xml = song->write()->toString();
        track = nullptr;
        song.reset();

        c.damage(xml, media(audioId, ".wav"), media(audioId, ".minmax.thumb"), media(midiId, ".mid"));
        try
        {
            reopen(xml);
            ASSERT_TRUE(c.expected.error.empty()) << c.what << " opened";
            EXPECT_EQ(song->transport->bpm.load(), c.expected.bpm) << c.what;
            const auto loadedAudio = std::dynamic_pointer_cast<Audio::Clip>(song->clipRegistry.find(audioId));
            const auto loadedMidi = std::dynamic_pointer_cast<Midi::Clip>(song->clipRegistry.find(midiId));
            ASSERT_TRUE(loadedAudio && loadedMidi) << c.what;
            if (c.expected.audioFrames < 0)
            {
                EXPECT_GT(loadedAudio->frames(), 1900) << c.what;
                EXPECT_LT(loadedAudio->frames(), 2000) << c.what;
            }
            else
            {
                EXPECT_EQ(loadedAudio->frames(), c.expected.audioFrames) << c.what;
                if (c.expected.audioFrames > 0)
                {
                    ASSERT_FALSE(loadedAudio->minMaxThumbnail.levels.empty()) << c.what << ": no thumbnail";
                    EXPECT_EQ(loadedAudio->minMaxThumbnail.levels[0].size(), std::size_t(c.expected.audioFrames / 8))
                        << c.what << ": thumbnails match the audio";
                }
            }
            EXPECT_EQ(loadedMidi->events().size(), c.expected.midiEvents) << c.what;
        }
        catch (const std::exception& e)
        {
            EXPECT_EQ(e.what(), c.expected.error) << c.what;
        }
        track = nullptr;
        song.reset();
        folder = vyr::test::fresh_folder("songs") / "Song.vyr";
    }
}

} // namespace
