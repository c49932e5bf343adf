#include "arrangement/automation/automation_region_node.h"

#include "model/automation_region.h"

namespace event_surface::Automation {

RegionNode::RegionNode(kiv::stage& stage, kiv::node* parent, std::shared_ptr<Score::Automation::Region> region)
    : event_surface::RegionNode(stage, parent, std::move(region))
{
}

Score::Automation::Region& RegionNode::autoRegion() const
{
    return static_cast<Score::Automation::Region&>(*region_);
}

void RegionNode::region(std::shared_ptr<Score::Region> replacement)
{
    event_surface::RegionNode::region(std::move(replacement));
    // Destinations may have changed with the region: the view is built again from it.
    init();
}

} // namespace event_surface::Automation
