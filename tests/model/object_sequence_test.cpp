#include "tests/model/score_fixture.h"

#include <gtest/gtest.h>

namespace {

using Score::Region;

struct NameCase
{
    const char* what;
    std::vector<std::string> taken;
    std::string asked;
    std::string expected;
};

class RegionListNames : public testing::TestWithParam<NameCase> {};

TEST_P(RegionListNames, NumbersDuplicatesFromTheBareBase)
{
    const auto& c = GetParam();
    vyr::test::ScoreSong s;
    Score::RegionSequence::Locker locker(s.track.regions);
    const auto append = [&](const std::string& name) {
        auto region = Region::make_region(nullptr, { 0, 1 }, Region::RecordLoop, "", 0, true, false, true, 0);
        region->setName(name); // no parent yet: taken as it is
        locker.push_back(region);
        return region;
    };
    for (const auto& name : c.taken)
        append(name);
    EXPECT_EQ(append(c.asked)->name(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, RegionListNames,
    testing::Values(NameCase { "free name", { "Loop" }, "Bass", "Bass" },
                    NameCase { "second Loop", { "Loop" }, "Loop", "Loop 1" },
                    NameCase { "taken number falls back to the base", { "Loop 3" }, "Loop 3", "Loop" },
                    NameCase { "then the first free number", { "Loop 3", "Loop", "Loop 1" }, "Loop 3", "Loop 2" },
                    NameCase { "play loop", { "R" }, "R", "R 1" },
                    NameCase { "no space before the digits", { "Loop3" }, "Loop3", "Loop3 1" },
                    NameCase { "not only digits", { "Loop 3a" }, "Loop 3a", "Loop 3a 1" },
                    NameCase { "case matters", { "loop" }, "Loop", "Loop" },
                    NameCase { "empty name", { "" }, "", " 1" }));

TEST(RegionList, OwnNameIsKeptAndOrderIsInsertionOrder)
{
    vyr::test::ScoreSong s;
    const auto late = s.add(8, 9, Region::RecordLoop, "Late");
    const auto early = s.add(0, 1, Region::RecordLoop, "Early");
    late->setName("Late");
    EXPECT_EQ(late->name(), "Late");
    Score::RegionSequence::Locker locker(s.track.regions);
    ASSERT_EQ(locker.size(), 2u);
    EXPECT_EQ(locker[0], late) << "the list does not sort";
    EXPECT_EQ(locker[1], early);
    EXPECT_EQ(early->parent(), &s.track.regions);
}

TEST(RegionList, WritesItsRegionsInListOrder)
{
    vyr::test::ScoreSong s;
    const auto empty = s.track.regions.write();
    EXPECT_EQ(empty->getTagName(), "sequence");
    EXPECT_EQ(empty->getNumChildElements(), 0);
    s.add(0, 1, Region::RecordLoop, "A");
    s.add(1, 2, Region::AutomationScript, "B");
    const auto element = s.track.regions.write();
    ASSERT_EQ(element->getNumChildElements(), 2);
    EXPECT_EQ(element->getChildElement(0)->getStringAttribute("name"), "A");
    EXPECT_EQ(element->getChildElement(1)->getStringAttribute("name"), "B");
    EXPECT_EQ(s.track.regions.children().size(), 2u);
}

} // namespace
