#include "application/document.h"

#include "model/xml_names.h"

#include "application/application.h"
#include "application/song_links.h"
#include "application/song_package.h"
#include "application/temp_folders.h"
#include "audio/audio_track_processor.h"
#include "audio/channel.h"
#include "audio/context.h"
#include "audio/graph_changes.h"
#include "audio/mixer.h"
#include "audio/stretcher_reserve.h"
#include "audio/track.h"
#include "audio/transport.h"
#include "model/loop.h"
#include "model/guid.h"
#include "model/song_span.h"
#include "model/unheld_release.h"
#include "model/xml_values.h"

#include <boost/filesystem/operations.hpp>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string_view>
#include <map>
#include <typeinfo>
#include <unordered_set>
#include <utility>

namespace fs = boost::filesystem;

namespace names = Utility::xml_names;

namespace Application {

namespace {

/// A folder name of the form "%%%%-%%%%-%%%%-%%%%", each "%" a random lower-case hexadecimal digit.
std::string randomFolderName()
{
    static constexpr char digits[] = "0123456789abcdef";
    std::random_device entropy;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string name;
    for (int group = 0; group < 4; ++group)
    {
        if (group > 0)
            name += '-';
        for (int i = 0; i < 4; ++i)
            name += digits[digit(entropy)];
    }
    return name;
}

/// Makes `folder` exist as a folder, replacing a plain file of that name.
/// A link to a folder (media kept on another disk) is kept and written
/// through: replacing it would part the song from the media it holds. A
/// link that leads to no folder stops the write for the same reason.
void ensureFolder(const fs::path& folder)
{
    boost::system::error_code error;
    const auto status = fs::symlink_status(folder, error);
    if (fs::is_symlink(status))
    {
        if (fs::is_directory(fs::status(folder, error)))
            return;
        const auto target = fs::read_symlink(folder, error);
        throw std::runtime_error("Unable to write " + folder.string() + ": it is a link to " + target.string()
                                 + ", which is no folder that can be reached");
    }
    if (fs::exists(status) && !fs::is_directory(status))
        fs::remove(folder);
    fs::create_directories(folder);
}

fs::path withoutTrailingSeparators(fs::path path)
{
    auto text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return fs::path(text);
}

const juce::XmlElement& requiredChild(const juce::XmlElement* root, const juce::Identifier& tag)
{
    if (root == nullptr)
        throw std::runtime_error("The project file is corrupted");
    const auto* child = Utility::child_ignoring_case(*root, tag);
    if (child == nullptr)
        throw std::runtime_error("The project file is corrupted: it has no " + names::text(tag));
    return *child;
}

/// The first child whose "name" attribute is `name`, or null.
const juce::XmlElement* namedChild(const juce::XmlElement& element, const juce::Identifier& name)
{
    for (const auto* child : element.getChildIterator())
        if (child->getStringAttribute(names::name) == name.toString())
            return child;
    return nullptr;
}

/// The saved id of the track list, the first child named "tracks"; a fresh one without it.
uuid trackListId(const juce::XmlElement& root)
{
    if (const auto* list = namedChild(root, names::parts::tracks))
        return objectId(list);
    return Object::genRandomId();
}

/// A time signature part; one the program could not have made (a numerator
/// outside 1 to 16, a denominator other than 4 and 8) reads as 4.
std::int32_t signaturePart(const juce::XmlElement& root, const juce::Identifier& name)
{
    const auto* signature = Utility::child_ignoring_case(root, names::timeSignature);
    const auto value = signature != nullptr ? Utility::read_int(*signature, name, 4) : 4;
    const bool usable = name == names::numerator ? value >= 1 && value <= 16 : value == 4 || value == 8;
    return usable ? value : 4;
}

constexpr std::string_view corruptedPrefix = "The project file is corrupted: ";

/// What an exception says, to follow a colon: without the prefix that calls
/// the project corrupted, and starting in lower case unless it starts with
/// a word in capitals.
std::string reasonOf(const std::exception& error)
{
    std::string_view what = error.what();
    if (what.substr(0, corruptedPrefix.size()) == corruptedPrefix)
        what.remove_prefix(corruptedPrefix.size());
    std::string reason(what);
    if (reason.size() > 1 && std::isupper(static_cast<unsigned char>(reason[0]))
        && !std::isupper(static_cast<unsigned char>(reason[1])))
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return reason;
}

/// Runs `read`, the reading of one part of the song (a track with its
/// channel, or a channel no track names); what goes wrong names the part,
/// so that the user knows where the song is damaged.
template <typename Read>
auto readingPart(const char* kind, const juce::XmlElement& partElement, Read&& read) -> decltype(read())
{
    try
    {
        return read();
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (const std::bad_cast&)
    {
        throw;
    }
    catch (const std::exception& error)
    {
        throw std::runtime_error(std::string(corruptedPrefix) + kind + " \""
                                 + Utility::read_text(partElement, names::name) + "\": " + reasonOf(error));
    }
}

template <typename Read>
auto readingTrack(const juce::XmlElement& trackElement, Read&& read) -> decltype(read())
{
    return readingPart("track", trackElement, std::forward<Read>(read));
}

/// Whether the track element's region list has any element in it.
bool holdsRegions(const juce::XmlElement& trackElement)
{
    const auto* regions = namedChild(trackElement, names::parts::regions);
    return regions != nullptr && regions->getNumChildElements() > 0;
}

/// Every track names a channel of the mixer. Checked for the whole list
/// before any track is built, so that a damaged list is refused before it
/// costs what its tracks would.
void checkTracksHaveChannels(const juce::XmlElement& trackList, const juce::XmlElement& mixerElement)
{
    const auto* channelList = namedChild(mixerElement, names::parts::channels);
    if (channelList == nullptr)
        throw std::runtime_error("The project file is corrupted: the song's mixer has no channels");
    std::unordered_set<std::string> channels;
    for (const auto* channelElement : channelList->getChildIterator())
        channels.insert(Utility::read_text(*channelElement, names::id));
    for (const auto* trackElement : trackList.getChildIterator())
        if (channels.count(Utility::read_text(*trackElement, names::channel)) == 0)
            throw std::runtime_error(std::string(corruptedPrefix) + "track \""
                                     + Utility::read_text(*trackElement, names::name)
                                     + "\": its channel is missing from the mixer");
}

bool isAutomationType(int type)
{
    return type == Audio::Track::command || type == Audio::Track::control;
}

/// The channels are read track by track, command and control tracks last;
/// the mixer keeps them in the order the song saved them in.
void keepSavedChannelOrder(Audio::Mixer& mixer, const juce::XmlElement* mixerElement)
{
    const auto* channelList = mixerElement != nullptr ? namedChild(*mixerElement, names::parts::channels) : nullptr;
    if (channelList == nullptr)
        return;
    std::map<uuid, int> savedPlace;
    int place = 0;
    for (const auto* channelElement : channelList->getChildIterator())
        savedPlace.emplace(objectId(channelElement), place++);
    const auto placeOf = [&](const Audio::Channel& channel) {
        const auto found = savedPlace.find(channel.id());
        return found != savedPlace.end() ? found->second : place;
    };
    mixer.channels.stable_sort([&](const Audio::Channel& a, const Audio::Channel& b) { return placeOf(a) < placeOf(b); });
}

/// Reads the channels of the mixer's list that no track names (an older
/// program's, or those of a track whose element went), so that their inserts
/// and cables stay in the song and the next save writes them again.
void readUnnamedChannels(Audio::Mixer& mixer, const juce::XmlElement* mixerElement, Audio::Context& engine,
                         Audio::Patchbay& patchbay)
{
    const auto* channelList = mixerElement != nullptr ? namedChild(*mixerElement, names::parts::channels) : nullptr;
    if (channelList == nullptr)
        return;
    std::unordered_set<uuid, UuidHash> read;
    for (const auto& channel : mixer.channels)
        read.insert(channel->id());
    for (const auto* channelElement : channelList->getChildIterator())
    {
        if (!read.insert(objectId(channelElement)).second)
            continue;
        readingPart("channel", *channelElement, [&] {
            auto channel = std::make_unique<Audio::Channel>(channelElement, engine, patchbay);
            // Its "track" may name a track that plays through a channel of its own.
            channel->track = nullptr;
            channel->init(channelElement);
            mixer.channels.append_read(std::move(channel));
        });
    }
}

} // namespace

Document::Document(uuid id, std::string name, Object* parent, Audio::Context& engine, Audio::Patchbay& patchbay)
    : Object(id, std::move(name), parent), engine(engine), patchbay(patchbay),
      folder_(temp_folders::user_root() / randomFolderName()),
      tracks(genRandomId(), names::text(names::parts::tracks), this),
      transport(std::make_unique<Audio::Transport>(this, engine.transportHost)),
      clipRegistry(genRandomId(), "clipRegistry", this, engine.stereoPool),
      mixer(std::make_unique<Audio::Mixer>(this, engine, patchbay)),
      autosaveTimer_([this] { return transport->state.load() == Audio::TransportState::Stopped; },
                     [this] { autosave(); })
{
    autosaveTimer_.start();
}

Document::Document(const juce::XmlElement* root, Audio::Context& engine, Audio::Patchbay& patchbay,
                   boost::filesystem::path folder, Object* parent)
    // The ids of a song opened beside a copy of itself name its own parts.
    : Document(Object::reading_scope {}, root, engine, patchbay, std::move(folder), parent)
{
}

Document::Document(Object::reading_scope&&, const juce::XmlElement* root, Audio::Context& engine,
                   Audio::Patchbay& patchbay, boost::filesystem::path folder, Object* parent)
    : Object(objectId(song_links::checked_root(root)), Utility::read_text(*root, names::name), parent), engine(engine),
      patchbay(patchbay), reading_(std::in_place, engine.graph),
      folder_(std::move(folder)), numerator(signaturePart(*root, names::numerator)),
      denominator(signaturePart(*root, names::denominator)),
      startBeats(Utility::read_double(*root, names::startBeats, 0.0)),
      endBeats(Utility::read_double(*root, names::endBeats, 0.0)),
      tracks(trackListId(*root), names::text(names::parts::tracks), this),
      transport(std::make_unique<Audio::Transport>(&requiredChild(root, names::transport), engine.transportHost)),
      clipRegistry(&requiredChild(root, names::clipRegistry), engine.stereoPool),
      // A song without a mixer has no routing: it reads with an empty one, and
      // with no tracks, as every track needs its channel.
      mixer(Utility::child_ignoring_case(*root, names::mixer) != nullptr
                ? std::make_unique<Audio::Mixer>(Utility::child_ignoring_case(*root, names::mixer), engine, patchbay)
                : std::make_unique<Audio::Mixer>(this, engine, patchbay)),
      autosaveTimer_([this] { return transport->state.load() == Audio::TransportState::Stopped; },
                     [this] { autosave(); })
{
    const auto span = Score::sanitize_song_span(startBeats.load(), endBeats.load(), transport->bpm.load());
    startBeats = span.start;
    endBeats = span.end;
    const auto* mixerElement = Utility::child_ignoring_case(*root, names::mixer);
    // Without its track list a song would open empty, and its next save
    // would write the tracks off.
    const auto* trackList = namedChild(*root, names::parts::tracks);
    if (trackList == nullptr)
        throw std::runtime_error("The project file is corrupted: it has no tracks");
    readTracks_(*trackList, mixerElement);
    if (mixerElement != nullptr)
        mixer->readCables(mixerElement->getFirstChildElement());
    song_links::check_links(*this);
    namedWhenOpened_ = song_links::named_ids(*root);
    mediaProblems_ = song_links::media_problems(*this);
    for (const auto& problem : mediaProblems_)
        std::cerr << folder_.string() << ": " << problem << '\n';
    // Every node and connection of the song goes into the graph in one rebuild.
    reading_.reset();
}

Document::Document(Application& application, Audio::Context& engine, Audio::Patchbay& patchbay,
                   const boost::filesystem::path& folder)
try : Document(documentXml(application.pimpl().ask, folder), engine, patchbay, folder, &application)
{
    if (!autosaveNotice_.empty() && application.pimpl().ask)
        application.pimpl().ask(autosaveNoticeTitle, autosaveNotice_, { "OK" });
    if (!mediaProblems_.empty() && application.pimpl().ask)
        application.pimpl().ask(song_links::mediaProblemsTitle, song_links::media_problems_message(mediaProblems_),
                                { "OK" });
}
catch (const std::bad_cast&)
{
    // A part that names a parent of the wrong kind, or none that exists.
    throw std::runtime_error("The project file is corrupted: a part of the song does not belong where it is");
}

Document::Document(project_source source, Audio::Context& engine, Audio::Patchbay& patchbay,
                   const boost::filesystem::path& folder, Object* parent)
try : Document(source.root.get(), engine, patchbay, folder, parent)
{
    // The loops hold the clips they use; a clip that none uses goes now.
    clipRegistry.clips.clear();
    autosaveNotice_ = std::move(source.autosaveNotice);
    if (source.fromAutosave)
    {
        // Only now that the autosave has proved readable does it replace the
        // project; until the copy succeeds both stay as they were.
        try
        {
            song_package::copy_over(source.file, song_package::project_file(folder));
        }
        catch (const std::exception& error)
        {
            std::cerr << "The restored autosave stays beside the project: " << error.what() << '\n';
        }
    }
    autosaveTimer_.start();
}
catch (const std::bad_alloc&)
{
    throw;
}
catch (const std::bad_cast&)
{
    throw;
}
catch (const std::exception& error)
{
    // Whatever a reader of the song's parts refuses, the project is damaged there.
    throw std::runtime_error(std::string(corruptedPrefix) + reasonOf(error));
}

void Document::readChannelOf_(Audio::Track& track, const juce::XmlElement& trackElement,
                              const juce::XmlElement* mixerElement)
{
    if (mixerElement == nullptr)
        throw std::runtime_error("The project file is corrupted: the song has no mixer for its channel");
    const auto channelId = Utility::read_text(trackElement, names::channel);
    const auto* channelList = namedChild(*mixerElement, names::parts::channels);
    if (channelList == nullptr)
        throw std::runtime_error("The project file is corrupted: the song's mixer has no channels");
    for (const auto* channelElement : channelList->getChildIterator())
    {
        if (Utility::read_text(*channelElement, names::id) != channelId)
            continue;
        auto channel = std::make_unique<Audio::Channel>(channelElement, engine, patchbay);
        channel->init(channelElement);
        Audio::Channel& filed = mixer->channels.append_read(std::move(channel));
        track.setChannel(&filed, Utility::read_bool(trackElement, names::enabled, true));
        return;
    }
    throw std::runtime_error("The project file is corrupted: its channel is missing from the mixer");
}

void Document::readTracks_(const juce::XmlElement& trackList, const juce::XmlElement* mixerElement)
{
    // Every track needs its channel.
    if (trackList.getNumChildElements() > 0)
    {
        if (mixerElement == nullptr)
            throw std::runtime_error("The project file is corrupted: it has no mixer");
        checkTracksHaveChannels(trackList, *mixerElement);
    }
    std::vector<std::pair<Audio::Track*, const juce::XmlElement*>> read;
    std::vector<const juce::XmlElement*> secondPass;
    // The transport is already current: the device callback copies the list
    // while it fills, and its copy must have room for every track.
    engine.sequencer.reserveTracks(static_cast<std::size_t>(trackList.getNumChildElements()));
    // The loop players of an audio track that holds regions play through
    // stretchers; they are built on the worker threads while the tracks are
    // read. A track without regions goes without until it gets one.
    std::size_t players = 0;
    for (const auto* trackElement : trackList.getChildIterator())
        if (Utility::read_int(*trackElement, names::trackType, 0) == Audio::Track::audio && holdsRegions(*trackElement))
            players += Audio::AudioTrackProcessor::loopPlayers;
    const Audio::StretcherReserve reserve(players);
    int position = 0;
    for (const auto* trackElement : trackList.getChildIterator())
    {
        if (isAutomationType(Utility::read_int(*trackElement, names::trackType, 0)))
        {
            tracks.pendingPositions.push_back(position);
            secondPass.push_back(trackElement);
        }
        else
        {
            auto track = readingTrack(*trackElement, [&] { return std::make_unique<Audio::Track>(trackElement, *transport); });
            tracks.reserve_more(1);
            Audio::Track* placed = nullptr;
            {
                std::lock_guard guard(tracks.mutex);
                placed = &tracks.emplace_back(std::move(track));
            }
            read.emplace_back(placed, trackElement);
        }
        ++position;
    }
    for (const auto& [placed, element] : read)
    {
        // Plain names: the fuzz build's compiler cannot capture structured bindings.
        Audio::Track* track = placed;
        const juce::XmlElement* trackElement = element;
        readingTrack(*trackElement, [&] { readChannelOf_(*track, *trackElement, mixerElement); });
    }

    // Command and control tracks name the tracks, strips and inserts they
    // drive; those exist now.
    for (std::size_t i = 0; i < secondPass.size(); ++i)
    {
        auto track = readingTrack(*secondPass[i], [&] { return std::make_unique<Audio::Track>(secondPass[i], *transport); });
        Audio::Track* placed = track.get();
        tracks.reserve_more(1);
        {
            std::lock_guard guard(tracks.mutex);
            const auto at = std::min(static_cast<std::size_t>(tracks.pendingPositions[i]), tracks.size());
            tracks.insert(at, std::move(track));
        }
        readingTrack(*secondPass[i], [&] { readChannelOf_(*placed, *secondPass[i], mixerElement); });
    }
    tracks.pendingPositions.clear();
    readUnnamedChannels(*mixer, mixerElement, engine, patchbay);
    keepSavedChannelOrder(*mixer, mixerElement);
}

Document::~Document()
{
    autosaveTimer_.stop();
    const Audio::GraphChanges changes(engine.graph);
    // The channels go first: their processors stop touching tracks and
    // transport, which may then go too.
    mixer.reset();
    tracks.destroyAll();
    transport.reset();
    // What left the song earlier and is unheld by now goes with it.
    Utility::release_unheld();
}

Audio::Track& Document::create_track(Audio::Track::Type type)
{
    VYR_ASSERT_MAIN_THREAD();
    // The track and its channel are built before the list is locked: the
    // device callback waits for that lock at the start of every block.
    auto track = std::make_unique<Audio::Track>(type, &tracks, *transport);
    return add_track(std::move(track));
}

Audio::Track& Document::add_track(std::unique_ptr<Audio::Track> track)
{
    VYR_ASSERT_MAIN_THREAD();
    engine.sequencer.reserveTracks(tracks.size() + 1);
    // Named, and given room in the list, before the list's lock: the device
    // callback waits for it at the start of every block.
    track->setName(std::string(track->name()));
    tracks.reserve_more(1);
    std::unique_lock lock(tracks.mutex);
    LockedTrackVector view(tracks, lock);
    return view.emplace_back(std::move(track));
}

std::unique_ptr<Audio::Track> Document::removeTrack(const Audio::Track& track)
{
    VYR_ASSERT_MAIN_THREAD();
    std::lock_guard guard(tracks.mutex);
    for (const auto& held : tracks.items())
        if (held->id() == track.id())
            return tracks.take(*held);
    return nullptr;
}

void Document::moveTrack(const Audio::Track& track, std::size_t index)
{
    VYR_ASSERT_MAIN_THREAD();
    std::lock_guard guard(tracks.mutex);
    const auto& items = tracks.items();
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& held) { return held->id() == track.id(); });
    if (found == items.end())
        return;
    const auto from = static_cast<std::size_t>(found - items.begin());
    // The index is a gap of the list as it is now: taking the track out
    // first moves every gap behind it one place forward.
    const auto gap = std::min(index, items.size());
    const auto to = from < gap ? gap - 1 : gap;
    if (to == from)
        return;
    auto moving = tracks.take(**found);
    tracks.insert(to, std::move(moving));
}

Object::ConstChildren Document::children() const
{
    ConstChildren result { *transport };
    result.emplace_back(clipRegistry);
    result.emplace_back(*mixer);
    result.emplace_back(tracks);
    return result;
}

Object::Children Document::children()
{
    Children result { *transport };
    result.emplace_back(clipRegistry);
    result.emplace_back(*mixer);
    result.emplace_back(tracks);
    return result;
}

std::unique_ptr<juce::XmlElement> Document::write() const
{
    auto element = Object::write();
    ensureFolder(folder_ / "audio");
    ensureFolder(folder_ / "midi");
    element->addChildElement(transport->write().release());
    element->addChildElement(clipRegistry.write().release());
    element->addChildElement(tracks.write().release());
    element->addChildElement(mixer->write().release());
    Utility::write_double(*element, names::startBeats, startBeats.load());
    Utility::write_double(*element, names::endBeats, endBeats.load());
    auto* signature = element->createNewChildElement(names::timeSignature);
    signature->setAttribute(names::numerator, numerator.load());
    signature->setAttribute(names::denominator, denominator.load());
    return element;
}

juce::File Document::file() const
{
    return folder_.empty() ? juce::File() : juce::File(juce::String(folder_.string()));
}

bool Document::is_new() const
{
    return withoutTrailingSeparators(withoutTrailingSeparators(folder_).parent_path())
           == withoutTrailingSeparators(temp_folders::user_root());
}

std::string Document::real_name() const
{
    return is_new() ? name() : withoutTrailingSeparators(folder_).stem().string();
}

namespace {

/// Collects the takes of every loop in the region lists below `object`.
void collectTakes(Object& object, std::vector<std::shared_ptr<Score::Clip>>& clips)
{
    if (auto* sequence = dynamic_cast<Score::RegionSequence*>(&object))
    {
        // children() of a region list takes its lock; the Locker does instead.
        Score::RegionSequence::Locker locker(*sequence);
        for (const auto& region : locker)
            if (const auto* loop = dynamic_cast<const Score::Loop*>(region.get()))
            {
                if (auto current = loop->current_take())
                    clips.push_back(std::move(current));
                if (auto panic = loop->panic_take())
                    clips.push_back(std::move(panic));
            }
        return;
    }
    for (Object& child : object.children())
        collectTakes(child, clips);
}

} // namespace

std::vector<std::shared_ptr<Score::Clip>> Document::write_referenced_clips() const
{
    // The device callback takes the track-list mutex every block: it is held
    // only to copy the list. Tracks go only on this thread, so the copy stays valid.
    std::vector<Audio::Track*> lanes;
    {
        auto& list = const_cast<TrackVector&>(tracks);
        lanes.reserve(list.size());
        std::lock_guard lock(list.mutex);
        for (const auto& track : list.items())
            lanes.push_back(track.get());
    }
    std::vector<std::shared_ptr<Score::Clip>> clips;
    for (Audio::Track* track : lanes)
        collectTakes(*track, clips);
    // Each clip once, in the order the lanes reach it, so that a song saves
    // to the same file every time.
    std::unordered_set<const Score::Clip*> seen;
    clips.erase(std::remove_if(clips.begin(), clips.end(), [&](const auto& clip) { return !seen.insert(clip.get()).second; }),
                clips.end());
    return clips;
}

Document* song_of(const Object* object) noexcept
{
    for (const Object* at = object; at != nullptr; at = at->parent())
        if (at->type() == ObjectType::document)
            if (const auto* document = dynamic_cast<const Document*>(at))
                return const_cast<Document*>(document);
    return nullptr;
}

} // namespace Application
