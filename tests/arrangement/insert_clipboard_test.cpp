// The insert payload on the clipboard: its bytes, its reading, where a paste
// lands, and every way a payload from outside can be wrong.
#include "arrangement/insert_clipboard.h"
#include "ui_toolkit/stage_access.h"
#include "audio/channel.h"
#include "audio/insert.h"
#include "audio/track.h"
#include "tests/arrangement/panel_support.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace event_surface;
using vyr::test::described;

constexpr const char* overdrive = "http://drobilla.net/plugins/mda/Overdrive";
constexpr const char* piano = "http://drobilla.net/plugins/mda/Piano";
constexpr const char* kars_vst = "/usr/lib/vst/Kars-vst.so";

/// An independent model of the audio library's base64: the byte count, a dot,
/// then six bits per character taken from the lowest bit upwards.
std::string library_base64(const std::vector<std::uint8_t>& bytes)
{
    static const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    std::string out = std::to_string(bytes.size()) + ".";
    const std::size_t bits = bytes.size() * 8;
    for (std::size_t start = 0; start < bits; start += 6)
    {
        int value = 0;
        for (int j = 0; j < 6 && start + j < bits; ++j)
            value |= ((bytes[(start + j) / 8] >> ((start + j) % 8)) & 1) << j;
        out += alphabet[static_cast<std::size_t>(value)];
    }
    return out;
}

TEST(InsertPayload, EnvelopeByteForByte)
{
    auto s = vyr::test::panel_stage();
    const auto comp = described("Comp", "Z", "LV2", false, "urn:comp");
    const std::vector<std::uint8_t> bytes { 0x00, 0xFF, 0x10, 0x7E };
    const juce::MemoryBlock state(bytes.data(), bytes.size());
    const std::map<std::string, int> ids { { "COMP (LV2)", 3 } };
    const auto payload = make_insert_payload(comp, state, ids, std::string(32, 'a'), 2);
    ASSERT_TRUE(payload);
    s->clipboard_contents(plugin_payload_type, *payload);
    const auto& board = static_cast<kiv::memory_clipboard&>(*kiv::detail::impl_of(*s).clipboard);
    ASSERT_TRUE(board.general.envelope);
    EXPECT_EQ(*board.general.envelope,
              R"({"data":{"identifier":")" + comp.createIdentifierString().toStdString()
                  + R"x(","insert_slot":2,"kpl_ix":3,"name":"Comp (LV2)","state":")x" + library_base64(bytes)
                  + R"(","track":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},"type":"plugin"})");
    EXPECT_NE(library_base64(bytes), "4.AP8Qfg==") << "not RFC 4648";
}

TEST(InsertPayload, NamesByFormatAndWritesNothingWithoutAnId)
{
    const std::map<std::string, int> ids { { "METRONOME", -1 }, { "COMP (VST3)", 4 }, { "COMP (LV2)", 5 } };
    const juce::MemoryBlock empty;
    const auto metronome = make_insert_payload(described("Metronome", "Brevant", "QVP"), empty, ids, "t", 0);
    ASSERT_TRUE(metronome);
    EXPECT_EQ((*metronome)["name"], "Metronome");
    EXPECT_EQ((*metronome)["kpl_ix"], -1);
    EXPECT_EQ((*metronome)["state"], "0.");
    const auto vst3 = make_insert_payload(described("Comp", "Z", "VST3"), empty, ids, "t", 0);
    ASSERT_TRUE(vst3);
    EXPECT_EQ((*vst3)["kpl_ix"], 4) << "the twin in another format is another id";
    EXPECT_FALSE(make_insert_payload(described("None", "Brevant", "QVP"), empty, ids, "t", 0))
        << "the pass-through of a plug-in that failed to load has no id";
}

TEST(InsertPayload, PasteSlotsForThePointer)
{
    const std::vector<kiv::trect<double>> rows { { 0, 0, 200, 28 }, { 0, 30, 200, 28 } };
    struct Case { const char* what; kiv::tpoint<double> p; int offset; int slot; };
    const Case cases[] = {
        { "upper half of the first row", { 10, 5 }, 0, 0 },
        { "exact middle counts as upper", { 10, 14 }, 0, 0 },
        { "lower half inserts after", { 10, 20 }, 0, 1 },
        { "lower half of the second row", { 10, 50 }, 0, 2 },
        { "in the gap between rows: the top", { 10, 29 }, 0, 0 },
        { "right of every row: the top", { 200, 5 }, 0, 0 },
        { "instrument track: upper half of the first effect", { 10, 5 }, 1, 1 },
        { "instrument track: lower half of the second", { 10, 50 }, 1, 3 },
        { "instrument track: off every row is slot 1", { 10, 100 }, 1, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(list_paste_slot(rows, c.p, c.offset), c.slot) << c.what;
    EXPECT_EQ(row_at(rows, { 199.5, 57.9 }), 1);
    EXPECT_EQ(row_at(rows, { 10, 58 }), -1);
}

class PasteIntoSong : public testing::Test
{
protected:
    void SetUp() override
    {
        stage = vyr::test::panel_stage();
        for (auto* format : song.context.formatManager.getFormats())
        {
            juce::OwnedArray<juce::PluginDescription> found;
            if (format->getName() == "LV2")
            {
                format->findAllTypesForFile(found, overdrive);
                format->findAllTypesForFile(found, piano);
            }
            if (format->getName() == "VST")
                format->findAllTypesForFile(found, kars_vst);
            for (auto* d : found)
                song.context.knownPlugins.addType(*d);
        }
        ASSERT_EQ(song.context.knownPlugins.getNumTypes(), 3);
    }

    int index_of(const char* file) const
    {
        const auto types = song.context.knownPlugins.getTypes();
        for (int i = 0; i < types.size(); ++i)
            if (types[i].fileOrIdentifier == file)
                return i;
        return -1;
    }

    std::string name_of(const char* file) const
    {
        return song.context.knownPlugins.getTypes()[index_of(file)].name.toStdString();
    }

    std::function<void(int, int)> inserter(Audio::Channel& channel)
    {
        return [this, &channel](int slot, int id) {
            ++inserted;
            channel.emplace_insert(slot, std::make_unique<Audio::Insert>(&channel, id, song.context));
        };
    }

    void put_on_clipboard(const std::string& envelope)
    {
        auto& board = static_cast<kiv::memory_clipboard&>(*kiv::detail::impl_of(*stage).clipboard);
        board.general = {};
        board.general.envelope = envelope;
    }

    vyr::test::offline_song song;
    std::unique_ptr<kiv::stage> stage;
    int inserted = 0;
};

TEST_F(PasteIntoSong, ACopiedInsertArrivesWithItsStateInAnotherTrack)
{
    auto& from = song.song->create_track(Audio::Track::audio);
    auto& to = song.song->create_track(Audio::Track::audio);
    inserter(*from.channel())(0, index_of(overdrive));
    auto& source = *from.channel()->inserts[0].nativeResource();
    source.getParameters()[0]->setValueNotifyingHost(0.83f);
    juce::MemoryBlock expected;
    source.getStateInformation(expected);

    const std::string name = name_of(overdrive) + " (LV2)";
    EXPECT_EQ(copy_insert_to_clipboard(*stage, from.channel()->inserts[0], "t", 0), name);
    const auto reading = read_insert_clipboard(*stage, song.context);
    ASSERT_EQ(reading.kind, payload_kind::accepted);
    ASSERT_TRUE(paste_insert(*stage, *to.channel(), 0, reading, inserter(*to.channel())));
    EXPECT_EQ(vyr::test::flashed(*stage), "Pasted " + name);
    ASSERT_EQ(to.channel()->inserts.size(), 1u);
    juce::MemoryBlock pasted;
    to.channel()->inserts[0].nativeResource()->getStateInformation(pasted);
    EXPECT_EQ(pasted, expected);
}

TEST_F(PasteIntoSong, AnInstrumentIsRefusedAmongAudioEffects)
{
    auto& synth = song.song->create_track(Audio::Track::instrument);
    auto& audio = song.song->create_track(Audio::Track::audio);
    inserter(*synth.channel())(0, index_of(kars_vst));
    ASSERT_EQ(copy_insert_to_clipboard(*stage, synth.channel()->inserts[0], "t", 0), name_of(kars_vst) + " (VST)");
    inserted = 0;
    EXPECT_FALSE(paste_insert(*stage, *audio.channel(), 0, read_insert_clipboard(*stage, song.context),
                              inserter(*audio.channel())));
    EXPECT_EQ(vyr::test::flashed(*stage), wrong_plugin_type_message);
    EXPECT_EQ(inserted, 0);
    EXPECT_TRUE(audio.channel()->inserts.empty());
}

TEST_F(PasteIntoSong, MalformedPayloadsChangeNothing)
{
    auto& audio = song.song->create_track(Audio::Track::audio);
    inserter(*audio.channel())(0, index_of(overdrive));
    inserted = 0;
    const int od = index_of(overdrive);
    const std::string name = "\"name\":\"" + name_of(overdrive) + " (LV2)\"";
    const std::string ix = "\"kpl_ix\":" + std::to_string(od);
    const std::string huge(max_pasted_state_bytes / 3 * 4 + 64, 'A');
    struct Case { const char* what; std::string envelope; bool flashes; };
    const Case cases[] = {
        { "not JSON", "{\"data\":", false },
        { "no type", R"({"data":{}})", false },
        { "another type", R"({"data":{},"type":"regions"})", false },
        { "no data", R"({"type":"plugin"})", false },
        { "data is an array", R"({"data":[1,2],"type":"plugin"})", true },
        { "no kpl_ix", "{\"data\":{" + name + ",\"state\":\"\"},\"type\":\"plugin\"}", true },
        { "no name", "{\"data\":{" + ix + ",\"state\":\"\"},\"type\":\"plugin\"}", true },
        { "no state", "{\"data\":{" + ix + "," + name + "},\"type\":\"plugin\"}", true },
        { "kpl_ix a string", "{\"data\":{\"kpl_ix\":\"0\"," + name + ",\"state\":\"\"},\"type\":\"plugin\"}", true },
        { "kpl_ix a fraction", "{\"data\":{\"kpl_ix\":0.5," + name + ",\"state\":\"\"},\"type\":\"plugin\"}", true },
        { "name a number", "{\"data\":{" + ix + ",\"name\":7,\"state\":\"\"},\"type\":\"plugin\"}", true },
        { "state a number", "{\"data\":{" + ix + "," + name + ",\"state\":7},\"type\":\"plugin\"}", true },
        { "kpl_ix below the built-ins", "{\"data\":{\"kpl_ix\":-3," + name + ",\"state\":\"\"},\"type\":\"plugin\"}", true },
        { "kpl_ix past the list", "{\"data\":{\"kpl_ix\":3," + name + ",\"state\":\"\"},\"type\":\"plugin\"}", true },
        { "kpl_ix huge", "{\"data\":{\"kpl_ix\":18446744073709551615," + name + ",\"state\":\"\"},\"type\":\"plugin\"}", true },
        { "stale index: another plug-in has it now",
          "{\"data\":{\"kpl_ix\":" + std::to_string(index_of(piano)) + "," + name + ",\"state\":\"\"},\"type\":\"plugin\"}", true },
        { "a foreign identifier", "{\"data\":{\"identifier\":\"LV2-Gone-1234-5678\"," + ix + "," + name + ",\"state\":\"\"},\"type\":\"plugin\"}", true },
        { "an identifier that is no string", "{\"data\":{\"identifier\":5," + ix + "," + name + ",\"state\":\"\"},\"type\":\"plugin\"}", true },
        { "a state that is no state", "{\"data\":{" + ix + "," + name + ",\"state\":\"no dot\"},\"type\":\"plugin\"}", true },
        { "a state claiming more bytes than it holds", "{\"data\":{" + ix + "," + name + ",\"state\":\"1000000000.AB\"},\"type\":\"plugin\"}", true },
        { "a huge state", "{\"data\":{" + ix + "," + name + ",\"state\":\"9." + huge + "\"},\"type\":\"plugin\"}", true },
    };
    for (const auto& c : cases)
    {
        kiv::detail::impl_of(*stage).flash_text = nullptr;
        put_on_clipboard(c.envelope);
        bool pasted = true;
        EXPECT_NO_THROW(pasted = paste_insert(*stage, *audio.channel(), 1, read_insert_clipboard(*stage, song.context),
                                              inserter(*audio.channel())))
            << c.what;
        EXPECT_FALSE(pasted) << c.what;
        EXPECT_EQ(vyr::test::flashed(*stage), c.flashes ? wrong_plugin_type_message : "") << c.what;
        EXPECT_EQ(audio.channel()->inserts.size(), 1u) << c.what;
    }
    EXPECT_EQ(inserted, 0);

    // The same payload, well formed, pastes; a slot beyond the chain is refused.
    put_on_clipboard("{\"data\":{" + ix + "," + name + ",\"state\":\"\"},\"type\":\"plugin\"}");
    EXPECT_FALSE(paste_insert(*stage, *audio.channel(), 2, read_insert_clipboard(*stage, song.context),
                              inserter(*audio.channel())));
    EXPECT_TRUE(paste_insert(*stage, *audio.channel(), 1, read_insert_clipboard(*stage, song.context),
                             inserter(*audio.channel())));
    EXPECT_EQ(audio.channel()->inserts.size(), 2u);
}

} // namespace
