#pragma once
// The region of command and control tracks: the destinations it drives and,
// for scripted regions, a curve of values over its time. A capture region
// reacts to incoming MIDI; a script region plays its curve (control tracks)
// or fires its destinations while the play head is inside it (command tracks).
#include "model/automation_curve.h"
#include "model/automation_destination.h"
#include "model/region.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace Score::Automation {

class Region final : public Score::Region
{
public:
    /// A new region: no destinations, one flat segment at 1.0 over its length,
    /// revertDestOnExit on, triggerTime 0.
    Region(Application::uuid id, std::string name, Object* parent, const qv::interval<double>& time, Type type);
    /// The region part and the two flags of an element; no destinations, an empty curve.
    explicit Region(const juce::XmlElement* element);
    /// Reads an automation region element: destinations (resolved through the
    /// registry of live objects), the validated curve and the two flags.
    /// Throws std::runtime_error "Bad destination type." for a destination
    /// type other than "parameter" and "program".
    static std::shared_ptr<Region> read(const juce::XmlElement& element);

    std::unique_ptr<juce::XmlElement> write() const override;
    std::shared_ptr<Score::Region> clone() const override;
    /// Stores the span and refits the curve to its length.
    void time(const qv::interval<double>& span) override;
    using Score::Region::time;

    std::vector<Destination> destinations() const;
    void destinations(std::vector<Destination> replacement);
    /// Runs f(std::vector<Destination>&) under the destinations mutex (the engine reads them in place).
    template <class F>
    decltype(auto) with_destinations(F&& f)
    {
        std::lock_guard lock(destinationsMutex_);
        return f(destinations_);
    }

    Curve curve() const;
    /// Replaces the curve; throws InvalidCurve (and keeps the old one) when it is not valid.
    void curve(Curve replacement);
    /// The curve's value at `x` beats from the region's begin, under the curve mutex.
    std::optional<float> value_at(double x) const;

    /// The destinations get back their values from before the region when it ends.
    std::atomic<bool> revertDestOnExit { true };
    /// On command tracks, when a capture region's trigger takes effect: 0 at
    /// once, 1-4 at the next multiple of 4, 2, 1 or 1/2 beats, 5 at the region's end.
    std::atomic<std::int32_t> triggerTime { 0 };

private:
    std::vector<Destination> destinations_;
    mutable std::mutex destinationsMutex_;
    Curve curve_;
    mutable std::mutex curveMutex_;
};

} // namespace Score::Automation
