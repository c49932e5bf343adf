// Reordering lanes: the order, the caret that stays on its track, the header
// drag's target row and the height fit.
#include "arrangement/lanes/lane_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace event_surface;

TEST(LaneOrder, MovesOnABCDWithTheCaretFollowingItsTrackTable)
{
    struct Case { char track; int index; std::string order; };
    const Case cases[] = {
        { 'A', 2, "BACD" }, { 'D', 1, "ADBC" }, { 'B', 1, "ABCD" }, { 'A', 99, "BCDA" }, { 'D', 0, "DABC" }, { 'C', 4, "ABDC" },
    };
    for (const auto& c : cases)
        for (int caret = 0; caret < 4; ++caret)
        {
            std::string lanes = "ABCD";
            const int from = int(lanes.find(c.track));
            const int before = std::clamp(c.index, 0, int(lanes.size()));
            const char caretTrack = lanes[std::size_t(caret)];
            std::vector<char> list(lanes.begin(), lanes.end());
            move_before(list, from, before);
            EXPECT_EQ(std::string(list.begin(), list.end()), c.order) << c.track << " to " << c.index;
            const int after = lane_after_move(caret, from, before);
            EXPECT_EQ(list[std::size_t(after)], caretTrack) << c.track << " to " << c.index << ", caret on " << caretTrack;
        }
}

TEST(LaneOrder, HeaderDragTargetsTable)
{
    struct Case { double row; int lane; int lanes; int target; };
    const Case cases[] = {
        { 1.5, 0, 4, 2 },   // one row down: before the lane after it
        { 0.2, 0, 4, 0 },   // still on its own row
        { 0.5, 2, 4, 0 },   // up to the top
        { -3.0, 2, 4, 0 },  // above the first lane
        { 9.0, 1, 4, 5 },   // below the last lane: clamped by the move
        { 3.999, 3, 4, 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(header_drag_target(c.row, c.lane, c.lanes), c.target) << c.row;
}

TEST(LaneOrder, HeightFitKeepsFortyPointsPerLane)
{
    EXPECT_FLOAT_EQ(least_log_zoom_y(10, 200), std::log(2.0f));
    EXPECT_EQ(least_log_zoom_y(5, 200), 0.0f);
    EXPECT_EQ(least_log_zoom_y(0, 200), 0.0f);
    EXPECT_EQ(least_log_zoom_y(3, 0), 0.0f);
    EXPECT_FLOAT_EQ(least_log_zoom_y(20, 400), std::log(2.0f));
}

} // namespace
