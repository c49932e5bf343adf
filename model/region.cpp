#include "model/region.h"

#include "model/xml_names.h"

#include "model/automation_region.h"
#include "model/loop.h"
#include "model/song_span.h"
#include "model/xml_values.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <stdexcept>

namespace Score {

namespace names = Utility::xml_names;

namespace {

const juce::XmlElement& intervalOf(const juce::XmlElement* element)
{
    const auto* interval = Utility::child_ignoring_case(*element, names::Doubleinterval);
    if (interval == nullptr)
        throw std::runtime_error("A region of the song has no time span (\"Doubleinterval\")");
    return *interval;
}

} // namespace

Region::Region(Application::uuid id, std::string name, Object* parent, const qv::interval<double>& time, Type type)
    : Object(id, std::move(name), parent), begin_(time.begin), end_(time.end), type_(type)
{
}

Region::Region(const juce::XmlElement* element, bool)
    : Object(element), begin_(Utility::read_double(intervalOf(element), names::begin, 0.0)),
      end_(Utility::read_double(intervalOf(element), names::end, 0.0)),
      type_(static_cast<Type>(Utility::read_int(*element, names::regionType, 0)))
{
    // A span written backwards would break the time-ordered searches.
    if (end_.load() < begin_.load())
    {
        const double begin = end_.load();
        end_.store(begin_.load());
        begin_.store(begin);
    }
    // No region lies before a song's start or after its longest end.
    begin_.store(std::clamp(begin_.load(), 0.0, maxSongBeats));
    end_.store(std::clamp(end_.load(), 0.0, maxSongBeats));
}

qv::interval<double> Region::time() const
{
    return { begin_.load(), end_.load() };
}

void Region::time(const qv::interval<double>& span)
{
    begin_.store(span.begin);
    end_.store(span.end);
    changed_();
}

void Region::changed_() noexcept
{
    if (auto* list = dynamic_cast<RegionSequence*>(parent()))
        list->changed();
}

std::unique_ptr<juce::XmlElement> Region::write() const
{
    auto element = Object::write();
    auto* interval = element->createNewChildElement(names::Doubleinterval);
    Utility::write_double(*interval, names::begin, begin_.load());
    Utility::write_double(*interval, names::end, end_.load());
    element->setAttribute(names::regionType, static_cast<int>(type_));
    return element;
}

std::shared_ptr<Region> Region::make_region(RegionSequence* sequence, const qv::interval<double>& time, Type type,
                                            std::string recordLoopName, double playOffset, bool playLooped,
                                            bool locked, bool tempoAdjust, int pitchChgSemis)
{
    if (type == RecordLoop || type == PlayLoop)
        return std::make_shared<Loop>(genRandomId(), type == RecordLoop ? "Loop" : "R", sequence, time, type,
                                      std::move(recordLoopName), playOffset, playLooped, locked, tempoAdjust,
                                      pitchChgSemis);
    return std::make_shared<Automation::Region>(genRandomId(), "AutomRegion", sequence, time, type);
}

std::shared_ptr<Region> read_region(const juce::XmlElement& element)
{
    const auto type = Utility::read_int(element, names::regionType, 0);
    if (type == Region::RecordLoop || type == Region::PlayLoop)
        return Loop::read(element);
    return Automation::Region::read(element);
}

} // namespace Score
