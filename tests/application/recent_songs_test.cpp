// The recent-songs list as the settings keep it: newest first, at most ten,
// read as far as it can be when the stored text is damaged.
#include "application/application.h"
#include "application/document.h"
#include "application/settings.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using Entries = std::vector<Application::Application::PImpl::mru_entry>;

class RecentSongs : public testing::Test
{
protected:
    RecentSongs()
    {
        app().initialize();
        // The settings file outlives a test within one run.
        Application::settings::save_string("mruSongs", "");
    }
    ~RecentSongs() override
    {
        songs.clear();
        Application::Application::destroy();
    }

    static Application::Application::PImpl& app() { return Application::Application::get().pimpl(); }

    /// A song saved in `folder` (a song still in the temporary folder when empty).
    Application::Document& song(const std::string& folder = {})
    {
        songs.push_back(std::make_unique<Application::Document>(Application::Object::genRandomId(), "song",
                                                                &Application::Application::get(), engine.context,
                                                                engine.patchbay));
        if (!folder.empty())
            songs.back()->set_folder(folder);
        return *songs.back();
    }

    /// A stored list of the folders with these microsecond stamps, in this order.
    static void storeByHand(const std::vector<std::pair<long long, std::string>>& entries)
    {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [count, path] : entries)
            list.push_back({ { "tuple_element0", { { "time_since_epoch", { { "count", count } } } } },
                             { "tuple_element1", { { "path", path } } } });
        Application::settings::save_string("mruSongs", nlohmann::json { { "value0", list } }.dump(4));
    }

    static std::vector<std::string> paths()
    {
        std::vector<std::string> result;
        for (const auto& entry : app().mru_songs())
            result.push_back(std::get<1>(entry).string());
        return result;
    }

    vyr::test::offline_engine_root engine { 44100.0, 512 };
    std::vector<std::unique_ptr<Application::Document>> songs;
};

TEST_F(RecentSongs, SavedSongsComeFirstAndTheListKeepsTheTenNewest)
{
    app().add_mru_song(song());
    EXPECT_EQ(Application::settings::load_string("mruSongs"), ""); // never saved: not listed

    std::vector<std::pair<long long, std::string>> stored;
    for (int i = 0; i < 10; ++i)
        stored.push_back({ 1000 - i, "/songs/" + std::to_string(i) + ".vyr" });
    storeByHand(stored);
    app().add_mru_song(song("/songs/new.vyr"));
    auto listed = paths();
    ASSERT_EQ(listed.size(), 10u);
    EXPECT_EQ(listed.front(), "/songs/new.vyr");
    EXPECT_EQ(listed.back(), "/songs/8.vyr"); // the oldest went

    // Listed again: same length, first, with a fresh stamp.
    app().add_mru_song(song("/songs/5.vyr"));
    const auto entries = app().mru_songs();
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(std::get<1>(entries[0]).string(), "/songs/5.vyr");
    EXPECT_EQ(std::get<1>(entries[1]).string(), "/songs/new.vyr");
    EXPECT_GT(std::get<0>(entries[0]), std::get<0>(entries[2]));

    app().clear_mru_songs();
    EXPECT_EQ(Application::settings::load_string("mruSongs"), "");
    EXPECT_TRUE(app().mru_songs().empty());
}

TEST_F(RecentSongs, ListingNeverReordersButRemovingSortsNewestFirst)
{
    storeByHand({ { 10, "/a.vyr" }, { 30, "/c.vyr" }, { 20, "/b.vyr" } });
    EXPECT_EQ(paths(), (std::vector<std::string> { "/a.vyr", "/c.vyr", "/b.vyr" }));
    app().remove_mru_song("/elsewhere.vyr");
    EXPECT_EQ(paths(), (std::vector<std::string> { "/c.vyr", "/b.vyr", "/a.vyr" }));
    app().remove_mru_song("/b.vyr");
    EXPECT_EQ(paths(), (std::vector<std::string> { "/c.vyr", "/a.vyr" }));
    // The stored form is the archive's, four spaces of indent.
    const auto text = Application::settings::load_string("mruSongs");
    EXPECT_NE(text.find("{\n    \"value0\": [\n        {\n            \"tuple_element0\": {"), std::string::npos) << text;
}

TEST_F(RecentSongs, DamagedTextsReadAsFarAsTheyCan)
{
    // A fractional stamp in the second entry: the first is read, the rest stay empty.
    Application::settings::save_string(
        "mruSongs", R"({"value0": [{"tuple_element0": {"time_since_epoch": {"count": 5}}, "tuple_element1": {"path": "/x.vyr"}},
                                   {"tuple_element0": {"time_since_epoch": {"count": 1.5}}, "tuple_element1": {"path": "/y.vyr"}},
                                   {"tuple_element0": {"time_since_epoch": {"count": 7}}, "tuple_element1": {"path": "/z.vyr"}}]})");
    const auto entries = app().mru_songs();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(std::get<0>(entries[0]).time_since_epoch().count(), 5);
    EXPECT_EQ(std::get<1>(entries[0]).string(), "/x.vyr");
    for (std::size_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ(std::get<0>(entries[i]).time_since_epoch().count(), 0) << i;
        EXPECT_TRUE(std::get<1>(entries[i]).empty()) << i;
    }

    for (const char* junk : { "not json", "{\"value0\": 3}", "[]" })
    {
        Application::settings::save_string("mruSongs", junk);
        EXPECT_TRUE(app().mru_songs().empty()) << junk;
    }
    // The next add replaces what could not be read.
    app().add_mru_song(song("/fresh.vyr"));
    EXPECT_EQ(paths(), (std::vector<std::string> { "/fresh.vyr" }));
}

TEST_F(RecentSongs, PathsWithCharactersJsonEscapesReadBackUnchanged)
{
    const std::string folder = "/songs/\"quoted\" back\\slash\ttab caf\xc3\xa9.vyr";
    app().add_mru_song(song(folder));
    EXPECT_EQ(paths(), (std::vector<std::string> { folder }));
    const auto text = Application::settings::load_string("mruSongs");
    EXPECT_NE(text.find("\\\"quoted\\\" back\\\\slash\\ttab caf\xc3\xa9.vyr"), std::string::npos) << text;
}

} // namespace
