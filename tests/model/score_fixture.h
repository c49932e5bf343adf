#pragma once
// A small song for the score tests: a document on an engine without device,
// one track with its region list, and a clip kind that holds no media.
#include "application/document.h"
#include "audio/transport.h"
#include "model/clip.h"
#include "model/clip_registry.h"
#include "model/loop.h"
#include "tests/support/offline_engine.h"

#include <juce_core/juce_core.h>

namespace vyr::test {

/// A track of the song as far as the score model sees it: a region list.
class ScoreTrack final : public Application::Object
{
public:
    explicit ScoreTrack(Object* parent) : Object(genRandomId(), "Track", parent), regions(genRandomId(), "regions", this) {}
    /// Reads a track element written by write(), with its regions, the way the song reader does.
    explicit ScoreTrack(const juce::XmlElement* element) : Object(element), regions(element->getChildByName("sequence"))
    {
        Score::RegionSequence::Locker locker(regions);
        for (const auto* child : element->getChildByName("sequence")->getChildIterator())
            locker.push_back(Score::read_region(*child));
    }

    int type() const override { return Application::ObjectType::track; }
    std::unique_ptr<juce::XmlElement> write() const override
    {
        auto element = Object::write();
        element->addChildElement(regions.write().release());
        return element;
    }
    ConstChildren children() const override { return { regions }; }
    Children children() override { return { regions }; }
    Children weakChildren() override { return children(); }

    Score::RegionSequence regions;
};

/// A clip without media, for the tests of loops and the registry's bookkeeping.
class PlainClip final : public Score::Clip
{
public:
    using Clip::Clip;
    int clip_type() const override { return 1; }
    std::unique_ptr<Clip> clone(const Score::ClipRegistry& registry) const override
    {
        return std::make_unique<PlainClip>(registry, take);
    }
    void exportFile(const std::string&) const override {}
    void importFile(const std::string&, std::atomic<double>*) override {}
    double length() const override { return 0.0; }
    void write_media(boost::filesystem::path) const override { ++mediaWrites; }

    mutable int mediaWrites = 0;
};

struct ScoreSong
{
    ScoreSong()
        : song(Application::Object::genRandomId(), "song", nullptr, engine),
          track(static_cast<ScoreTrack&>(song.tracks.emplace_back(std::make_unique<ScoreTrack>(&song.tracks))))
    {
    }

    /// A new region of the track, appended to its region list.
    std::shared_ptr<Score::Region> add(double begin, double end, Score::Region::Type type, std::string name = {},
                                       std::string recordLoopName = {})
    {
        auto region = Score::Region::make_region(&track.regions, { begin, end }, type, std::move(recordLoopName), 0.0,
                                                 true, false, true, 0);
        if (!name.empty())
            region->setName(name);
        Score::RegionSequence::Locker locker(track.regions);
        locker.push_back(region);
        return region;
    }

    std::shared_ptr<PlainClip> clip(int take = 0) { return std::make_shared<PlainClip>(song.clipRegistry, take); }

    offline_engine engine;
    Application::Document song;
    ScoreTrack& track;
};

} // namespace vyr::test
