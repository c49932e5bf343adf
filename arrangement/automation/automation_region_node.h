#pragma once
// The views of automation regions on command and control lanes. The plain
// view is the region node's own look; the scripted view is the one of
// control lanes' script regions. Both lay themselves out again when given
// another region. Main thread.
#include "arrangement/surface/region_node.h"

#include <memory>

namespace Score::Automation { class Region; }

namespace event_surface::Automation {

class RegionNode : public event_surface::RegionNode
{
public:
    RegionNode(kiv::stage& stage, kiv::node* parent, std::shared_ptr<Score::Automation::Region> region);

    /// The region shown, as an automation region.
    Score::Automation::Region& autoRegion() const;

    void region(std::shared_ptr<Score::Region> replacement) override;
    using event_surface::RegionNode::region;
};

class ScriptedControlRegionNode final : public RegionNode
{
public:
    using RegionNode::RegionNode;
};

} // namespace event_surface::Automation
