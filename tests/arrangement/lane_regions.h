#pragma once
// Building lane region lists for the placement tests, and reading them back
// as plain values that compare and print.
#include "arrangement/lanes/region_splice.h"
#include "model/automation_region.h"
#include "model/clip_registry.h"
#include "model/loop.h"
#include "model/midi_clip.h"
#include "model/stereo_pool.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vyr::test {

/// One region as the tests state it: name, span and type.
struct region_row_t
{
    std::string name;
    double begin = 0;
    double end = 0;
    Score::Region::Type type = Score::Region::RecordLoop;

    friend bool operator==(const region_row_t&, const region_row_t&) = default;
    friend std::ostream& operator<<(std::ostream& out, const region_row_t& row)
    {
        return out << row.name << " [" << row.begin << ", " << row.end << "] type " << row.type;
    }
};

/// Makes parentless regions and takes for them.
class lane_regions
{
public:
    std::shared_ptr<Score::Loop> loop(const std::string& name, double begin, double end,
                                      Score::Region::Type type = Score::Region::RecordLoop,
                                      const std::string& recordLoopName = {}, double playOffset = 0)
    {
        return std::make_shared<Score::Loop>(Application::Object::genRandomId(), name, nullptr,
                                             qv::interval<double> { begin, end }, type, recordLoopName, playOffset,
                                             false, false, true, 0);
    }

    std::shared_ptr<Score::Region> automation(const std::string& name, double begin, double end)
    {
        return std::make_shared<Score::Automation::Region>(Application::Object::genRandomId(), name, nullptr,
                                                           qv::interval<double> { begin, end },
                                                           Score::Region::AutomationScript);
    }

    /// A loop with one take and a panic take.
    std::shared_ptr<Score::Loop> recorded(const std::string& name, double begin, double end)
    {
        auto result = loop(name, begin, end);
        result->performance(std::make_shared<Midi::Clip>(registry_, 1));
        result->panic_take(std::make_shared<Midi::Clip>(registry_, 2));
        return result;
    }

    /// A play loop that plays a clip of its own.
    std::shared_ptr<Score::Loop> imported(const std::string& name, double begin, double end)
    {
        auto result = loop(name, begin, end, Score::Region::PlayLoop);
        result->performance(std::make_shared<Midi::Clip>(registry_, 1));
        return result;
    }

    event_surface::region_list_t list(const std::vector<region_row_t>& rows)
    {
        event_surface::region_list_t regions;
        for (const auto& row : rows)
            regions.push_back(row.type <= Score::Region::PlayLoop ? std::static_pointer_cast<Score::Region>(loop(row.name, row.begin, row.end, row.type))
                                                                  : automation(row.name, row.begin, row.end));
        return regions;
    }

    static std::vector<region_row_t> rows(const event_surface::region_list_t& regions)
    {
        std::vector<region_row_t> result;
        for (const auto& region : regions)
            result.push_back({ region->name(), region->time().begin, region->time().end, region->regionType() });
        return result;
    }

    static Score::Loop& as_loop(const std::shared_ptr<Score::Region>& region)
    {
        return dynamic_cast<Score::Loop&>(*region);
    }

private:
    Audio::StereoPool pool_ { 1, 4 };
    Score::ClipRegistry registry_ { Application::Object::genRandomId(), "clipRegistry", nullptr, pool_ };
};

} // namespace vyr::test
