#include "platform/scroll_phases.h"

#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include <vector>

namespace {

using kiv::event_phase;
using direction = platform::gdk_scroll_input::direction_t;
using namespace std::chrono_literals;

struct seen
{
    event_phase phase;
    double dx;
    double dy;
    bool wheel = false;
    friend bool operator==(const seen&, const seen&) = default;
};

void PrintTo(const seen& s, std::ostream* os)
{
    *os << "{phase " << static_cast<int>(s.phase) << ", " << s.dx << ", " << s.dy << (s.wheel ? ", wheel}" : "}");
}

class ScrollPhases : public testing::Test
{
protected:
    std::vector<seen> feed(platform::gdk_scroll_input input, std::chrono::milliseconds at)
    {
        input.position = { 10, 20 };
        std::vector<seen> out;
        for (const auto& e : phaser.translate(input, start + at))
        {
            EXPECT_EQ(e.type, kiv::event_type::mouse_scroll);
            EXPECT_EQ(e.position, (kiv::tpoint<double> { 10, 20 }));
            out.push_back({ e.phase, e.delta.x, e.delta.y, e.wheel });
        }
        return out;
    }

    static platform::gdk_scroll_input smooth(double dx, double dy, bool stop = false)
    {
        platform::gdk_scroll_input input;
        input.direction = direction::smooth;
        input.delta_x = dx;
        input.delta_y = dy;
        input.is_stop = stop;
        return input;
    }

    static platform::gdk_scroll_input wheel(direction d, std::uint32_t state = 0)
    {
        platform::gdk_scroll_input input;
        input.direction = d;
        input.state = state;
        return input;
    }

    platform::scroll_phaser phaser;
    platform::scroll_phaser::clock::time_point start = platform::scroll_phaser::clock::now();
};

TEST_F(ScrollPhases, EachWheelClickIsAWholeGestureOfFortyPoints)
{
    const std::pair<direction, seen> cases[] = {
        { direction::up, { event_phase::momentum, 0, 40, true } },
        { direction::down, { event_phase::momentum, 0, -40, true } },
        { direction::left, { event_phase::momentum, 40, 0, true } },
        { direction::right, { event_phase::momentum, -40, 0, true } },
    };
    for (const auto& [d, step] : cases)
        EXPECT_EQ(feed(wheel(d), 0ms),
                  (std::vector<seen> { { event_phase::began, 0, 0, true }, step, { event_phase::ended, 0, 0, true } }));
    EXPECT_FALSE(phaser.deadline());
    // Shift turns a wheel sideways
    EXPECT_EQ(feed(wheel(direction::down, GDK_SHIFT_MASK), 0ms)[1], (seen { event_phase::momentum, -40, 0, true }));
}

TEST_F(ScrollPhases, SmoothDeltasAreAWheelOnlyFromAMouse)
{
    // A touchpad (or a trackpoint) scrolls as a gesture, a mouse's smooth wheel by steps.
    EXPECT_EQ(feed(smooth(0, 1), 0ms),
              (std::vector<seen> { { event_phase::began, 0, 0 }, { event_phase::changed, 0, -40 } }));
    EXPECT_EQ(feed(smooth(0, 0, true), 10ms), (std::vector<seen> { { event_phase::ended, 0, 0 } }));
    auto mouse = smooth(0, 1);
    mouse.from_mouse = true;
    EXPECT_EQ(feed(mouse, 20ms),
              (std::vector<seen> { { event_phase::began, 0, 0, true }, { event_phase::changed, 0, -40, true } }));
    const auto ended = phaser.expire(start + 20ms + platform::scroll_phaser::burst_pause);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->wheel);
    // Shift turns only a wheel sideways.
    auto sideways = smooth(0, 1);
    sideways.state = GDK_SHIFT_MASK;
    EXPECT_EQ(feed(sideways, 400ms)[1], (seen { event_phase::changed, 0, -40 }));
}

TEST_F(ScrollPhases, ASmoothBurstBeginsChangesAndEndsAtTheStop)
{
    EXPECT_EQ(feed(smooth(0, 0.5), 0ms),
              (std::vector<seen> { { event_phase::began, 0, 0 }, { event_phase::changed, 0, -20 } }));
    EXPECT_EQ(feed(smooth(0.25, 0), 20ms), (std::vector<seen> { { event_phase::changed, -10, 0 } }));
    EXPECT_EQ(phaser.deadline(), start + 20ms + platform::scroll_phaser::burst_pause);
    EXPECT_EQ(feed(smooth(0, 0, true), 40ms), (std::vector<seen> { { event_phase::ended, 0, 0 } }));
    EXPECT_FALSE(phaser.deadline());
    EXPECT_FALSE(phaser.expire(start + 1s));
    // a stop with nothing going on makes nothing
    EXPECT_TRUE(feed(smooth(0, 0, true), 50ms).empty());
}

TEST_F(ScrollPhases, APauseEndsTheBurst)
{
    feed(smooth(0, 1), 0ms);
    EXPECT_FALSE(phaser.expire(start + 149ms));
    const auto ended = phaser.expire(start + 150ms);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->phase, event_phase::ended);
    EXPECT_EQ(ended->delta, (kiv::tpoint<double> {}));
    EXPECT_FALSE(phaser.expire(start + 300ms));

    // When the timer is late, the next event ends the old burst and begins a new one.
    feed(smooth(0, 1), 400ms);
    EXPECT_EQ(feed(smooth(0, 1), 700ms), (std::vector<seen> { { event_phase::ended, 0, 0 },
                                                              { event_phase::began, 0, 0 },
                                                              { event_phase::changed, 0, -40 } }));
    // A wheel click in the middle of a burst ends the burst first.
    EXPECT_EQ(feed(wheel(direction::up), 710ms).front(), (seen { event_phase::ended, 0, 0 }));
    EXPECT_FALSE(phaser.deadline());
}

} // namespace
