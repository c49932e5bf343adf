// The recent-songs list: kept only in the settings, as the JSON text of a
// cereal archive, and rewritten at once on every change.
#include "application/application.h"
#include "application/document.h"

#include <cereal/archives/json.hpp>
#include <cereal/types/chrono.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/tuple.hpp>
#include <cereal/types/vector.hpp>
#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <sstream>

namespace cereal {

// A folder is stored as an object holding its text under "path".
template <class Archive>
void save(Archive& archive, const boost::filesystem::path& path)
{
    archive(make_nvp("path", path.string()));
}

template <class Archive>
void load(Archive& archive, boost::filesystem::path& path)
{
    std::string text;
    archive(make_nvp("path", text));
    path = text;
}

} // namespace cereal

namespace Application {

namespace {

constexpr const char* key = "mruSongs";
constexpr std::size_t mostSongs = 10;

using Entries = std::vector<Application::PImpl::mru_entry>;

void sortNewestFirst(Entries& entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
}

} // namespace

std::vector<Application::PImpl::mru_entry> Application::PImpl::mru_songs() const
{
    Entries entries;
    const auto text = properties_->getUserSettings()->getValue(key).toStdString();
    if (text.empty())
        return entries;
    try
    {
        std::istringstream in(text);
        cereal::JSONInputArchive archive(in);
        // The archive fills the entries in place, so what was read before a fault stays.
        archive(entries);
    }
    catch (const std::exception&)
    {
    }
    return entries;
}

namespace {

void store(juce::ApplicationProperties& properties, const Entries& entries)
{
    std::ostringstream out;
    try
    {
        cereal::JSONOutputArchive archive(out);
        archive(entries);
    }
    catch (const std::exception&)
    {
        return; // the stored list stays as it was
    }
    properties.getUserSettings()->setValue(key, juce::String::fromUTF8(out.str().c_str()));
    properties.saveIfNeeded();
}

} // namespace

void Application::PImpl::add_mru_song(Document& song)
{
    if (song.is_new())
        return;
    auto entries = mru_songs();
    sortNewestFirst(entries);
    const auto now = std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto& entry) { return std::get<1>(entry) == song.folder(); });
    if (found != entries.end())
    {
        std::get<0>(*found) = now;
        std::rotate(entries.begin(), found, found + 1);
    }
    else
        entries.insert(entries.begin(), { now, song.folder() });
    if (entries.size() > mostSongs)
        entries.resize(mostSongs);
    store(*properties_, entries);
}

void Application::PImpl::remove_mru_song(const boost::filesystem::path& folder)
{
    auto entries = mru_songs();
    sortNewestFirst(entries);
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto& entry) { return std::get<1>(entry) == folder; });
    if (found != entries.end())
        entries.erase(found);
    store(*properties_, entries);
}

void Application::PImpl::clear_mru_songs()
{
    properties_->getUserSettings()->setValue(key, juce::String());
    properties_->saveIfNeeded();
}

} // namespace Application
