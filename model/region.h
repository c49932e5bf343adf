#pragma once
// A region: a timed object on a track lane, a span of the song in beats with
// a kind. Loops are the regions of audio, instrument and MIDI tracks;
// automation regions those of command and control tracks. Every kind is
// written as one element "loop".
#include "model/interval.h"
#include "model/object.h"
#include "model/object_sequence.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Score {

class Region;
using RegionSequence = ObjectSequence<Region, std::mutex>;

class Region : public Application::Object
{
public:
    /// Also stored in the XML as "regionType".
    enum Type : std::int32_t {
        RecordLoop = 0,
        PlayLoop = 1,
        AutomationCapture = 2,
        AutomationScript = 3,
    };

    /// A new region with a random id, its parent the given region list (which
    /// does not hold it yet; the caller inserts it). Types 0 and 1 make a
    /// Score::Loop, any other an automation region, which ignores the loop arguments.
    static std::shared_ptr<Region> make_region(RegionSequence* sequence, const qv::interval<double>& time, Type type,
                                               std::string recordLoopName, double playOffset, bool playLooped,
                                               bool locked, bool tempoAdjust, int pitchChgSemis);

    Region(Application::uuid id, std::string name, Object* parent, const qv::interval<double>& time, Type type);
    /// The region part of a "loop" element: the object attributes, the
    /// "Doubleinterval" child (any letter case) and "regionType". Throws
    /// std::runtime_error when the element has no "Doubleinterval" child.
    Region(const juce::XmlElement* element, bool);

    int type() const override { return Application::ObjectType::loop; }
    /// The "loop" element with its "Doubleinterval" child and "regionType".
    std::unique_ptr<juce::XmlElement> write() const override;
    ConstChildren children() const override { return {}; }
    Children children() override { return {}; }
    Children weakChildren() override { return {}; }

    /// A copy with a new id and no parent; the base makes none.
    virtual std::shared_ptr<Region> clone() const { return {}; }
    /// The span in beats.
    virtual qv::interval<double> time() const;
    virtual void time(const qv::interval<double>& span);
    /// Before the left edge moves by `delta` beats (positive when shortened).
    virtual void splice_left(double) {}
    /// Before the length becomes `newLength` beats.
    virtual void splice_right(double) {}
    virtual bool recording() const { return false; }
    virtual std::string regionTypeName() const { return "region"; }

    Type regionType() const noexcept { return type_; }

protected:
    /// Tells the region list holding the region that something its readers
    /// derive from it changed (see ObjectSequence::version). Any thread.
    void changed_() noexcept;

private:
    // The audio thread reads the span while the main thread edits it.
    std::atomic<double> begin_;
    std::atomic<double> end_;
    Type type_;

    template <class, class>
    friend class ObjectSequence;
};

/// Reads one element of a region list: a loop for region types 0 and 1, an
/// automation region for any other. Clip ids resolve through the song above
/// the element's parent (the region list). Throws std::runtime_error for a
/// malformed element ("Bad destination type.", no "Doubleinterval").
std::shared_ptr<Region> read_region(const juce::XmlElement& element);

} // namespace Score
