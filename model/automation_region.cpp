#include "model/automation_region.h"

#include "model/xml_names.h"

#include "model/guid.h"
#include "model/xml_values.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <sstream>

namespace Score::Automation {

namespace names = Utility::xml_names;

namespace {

Destination::Type destinationType(const juce::XmlElement& element)
{
    std::istringstream words(Utility::read_text(element, names::type));
    std::string word;
    words >> word;
    if (word == "parameter")
        return Destination::Parameter;
    if (word == "program")
        return Destination::Program;
    throw std::runtime_error("Bad destination type.");
}

/// The destination an element describes, or nothing when its object or processor is gone.
std::optional<Destination> readDestination(const juce::XmlElement& element)
{
    Destination destination;
    destination.type = destinationType(element);
    destination.object = Application::Object::forId(Utility::read_text(element, names::object));
    auto* target = dynamic_cast<DestinationTarget*>(destination.object);
    if (target == nullptr)
        return std::nullopt;
    destination.processor = target->destinationProcessor(Utility::read_text(element, names::processor));
    if (destination.processor == nullptr)
        return std::nullopt;
    destination.arg = Utility::read_int(element, names::arg, 0);
    destination.value = static_cast<float>(Utility::read_double(element, names::value, 0.0));
    destination.min = static_cast<float>(Utility::read_double(element, names::min, 0.0));
    destination.max = static_cast<float>(Utility::read_double(element, names::max, 0.0));
    return destination;
}

CurveSegment readSegment(const juce::XmlElement& element)
{
    const auto value = [&](const juce::Identifier& name) {
        return static_cast<float>(Utility::read_double(element, name, 0.0));
    };
    return CurveSegment { Utility::read_double(element, names::timeBegin, 0.0),
                          Utility::read_double(element, names::timeEnd, 0.0),
                          value(names::startValue), value(names::curvature),
                          value(names::inflection), value(names::endValue) };
}

std::string processorText(const Destination& destination)
{
    if (destination.object == nullptr)
        return {};
    if (const auto* target = dynamic_cast<const DestinationTarget*>(destination.object))
        return target->destinationKey(destination.processor);
    return qv::guid::toString(destination.object->id());
}

} // namespace

Region::Region(Application::uuid id, std::string name, Object* parent, const qv::interval<double>& time, Type type)
    : Score::Region(id, std::move(name), parent, time, type)
{
    const double length = std::abs(time.end - time.begin);
    if (length > 0.0)
        curve_.push_back(default_segment(length));
}

Region::Region(const juce::XmlElement* element)
    : Score::Region(element, false), revertDestOnExit(Utility::read_bool(*element, names::revertDestOnExit, false)),
      triggerTime(Utility::read_int(*element, names::triggerTime, 0))
{
}

std::shared_ptr<Region> Region::read(const juce::XmlElement& element)
{
    auto region = std::make_shared<Region>(&element);

    std::vector<Destination> destinations;
    if (const auto* list = Utility::child_ignoring_case(element, names::destinations))
        for (const auto* child : list->getChildIterator())
            if (auto destination = readDestination(*child))
                destinations.push_back(*destination);
    region->destinations(std::move(destinations));

    Curve segments;
    if (const auto* curve = Utility::child_ignoring_case(element, names::AutomationCurve))
        for (const auto* child : curve->getChildIterator())
            segments.push_back(readSegment(*child));
    const auto span = region->time();
    std::lock_guard lock(region->curveMutex_);
    region->curve_ = validated(std::move(segments), span.end - span.begin);
    return region;
}

std::unique_ptr<juce::XmlElement> Region::write() const
{
    auto element = Score::Region::write();
    auto* list = element->createNewChildElement(names::destinations);
    auto* curveElement = new juce::XmlElement(names::AutomationCurve);
    {
        std::lock_guard destinationsLock(destinationsMutex_);
        for (const Destination& destination : destinations_)
        {
            auto* child = list->createNewChildElement(names::destination);
            child->setAttribute(names::type, destination.type == Destination::Parameter ? "parameter" : "program");
            child->setAttribute(names::object, destination.object != nullptr
                                              ? juce::String(qv::guid::toString(destination.object->id()))
                                              : juce::String());
            child->setAttribute(names::processor, juce::String(processorText(destination)));
            child->setAttribute(names::arg, destination.arg);
            Utility::write_double(*child, names::value, destination.value);
            Utility::write_double(*child, names::min, destination.min);
            Utility::write_double(*child, names::max, destination.max);
        }
        std::lock_guard curveLock(curveMutex_);
        for (const CurveSegment& segment : curve_)
        {
            auto* child = curveElement->createNewChildElement(names::segment);
            Utility::write_double(*child, names::timeBegin, segment.timeBegin);
            Utility::write_double(*child, names::timeEnd, segment.timeEnd);
            Utility::write_double(*child, names::startValue, segment.startValue);
            Utility::write_double(*child, names::curvature, segment.curvature);
            Utility::write_double(*child, names::inflection, segment.inflection);
            Utility::write_double(*child, names::endValue, segment.endValue);
        }
    }
    element->addChildElement(curveElement);
    Utility::write_bool(*element, names::revertDestOnExit, revertDestOnExit.load());
    element->setAttribute(names::triggerTime, triggerTime.load());
    return element;
}

std::shared_ptr<Score::Region> Region::clone() const
{
    auto copy = std::make_shared<Region>(genRandomId(), name(), nullptr, time(), regionType());
    {
        std::scoped_lock locks(destinationsMutex_, copy->destinationsMutex_);
        copy->destinations_ = destinations_;
    }
    {
        std::scoped_lock locks(curveMutex_, copy->curveMutex_);
        copy->curve_ = curve_;
    }
    copy->revertDestOnExit.store(revertDestOnExit.load());
    copy->triggerTime.store(triggerTime.load());
    return copy;
}

void Region::time(const qv::interval<double>& span)
{
    Score::Region::time(span);
    std::lock_guard lock(curveMutex_);
    refit(curve_, span.end - span.begin);
}

std::vector<Destination> Region::destinations() const
{
    std::lock_guard lock(destinationsMutex_);
    return destinations_;
}

void Region::destinations(std::vector<Destination> replacement)
{
    std::lock_guard lock(destinationsMutex_);
    destinations_.swap(replacement);
}

Curve Region::curve() const
{
    std::lock_guard lock(curveMutex_);
    return curve_;
}

void Region::curve(Curve replacement)
{
    check_valid(replacement);
    std::lock_guard lock(curveMutex_);
    curve_.swap(replacement);
}

std::optional<float> Region::value_at(double x) const
{
    std::lock_guard lock(curveMutex_);
    return curve_.value_at(x);
}

} // namespace Score::Automation
