#include "audio/plain_processor.h"
#include "model/automation_region.h"
#include "model/guid.h"
#include "tests/model/score_fixture.h"
#include "tests/support/offline_engine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Score::Region;
using Score::Automation::Curve;
using Score::Automation::CurveSegment;
using point = kiv::tpoint<double>;

/// A processor that does nothing, to stand for the transport's processor.
class SilentProcessor final : public Audio::PlainProcessor<juce::AudioProcessor>
{
public:
    const juce::String getName() const override { return "silent"; }
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 1; }
};

std::shared_ptr<Score::Automation::Region> asAutomation(const std::shared_ptr<Region>& region)
{
    return std::dynamic_pointer_cast<Score::Automation::Region>(region);
}

std::unique_ptr<juce::XmlElement> parsed(const std::string& text)
{
    auto element = juce::parseXML(juce::String(text));
    if (element == nullptr)
        ADD_FAILURE() << "not XML: " << text;
    return element;
}

TEST(AutomationCurve, ControlPointsOfASegment)
{
    struct Case { CurveSegment segment; std::array<point, 4> points; };
    for (const auto& c : {
             Case { { 0, 4, 0.0f, 0.5f, 0.0f, 1.0f }, { point { 0, 0 }, { 0, 0 }, { 4, 1 }, { 4, 1 } } },
             Case { { 0, 4, 0.0f, 0.0f, 0.0f, 1.0f }, { point { 0, 0 }, { 0, 1 }, { 0, 1 }, { 4, 1 } } },
             Case { { 0, 4, 0.0f, 0.5f, 0.25f, 1.0f }, { point { 0, 0 }, { 1, 0 }, { 3, 1 }, { 4, 1 } } },
             Case { { 0, 4, 0.0f, 1.0f, 0.0f, 1.0f }, { point { 0, 0 }, { 4, 0 }, { 4, 0 }, { 4, 1 } } },
             // Inner x beyond the segment is held inside it.
             Case { { 0, 4, 0.0f, 0.5f, 2.0f, 1.0f }, { point { 0, 0 }, { 4, 0 }, { 0, 1 }, { 4, 1 } } },
             Case { { 0, 4, 0.0f, std::nanf(""), 0.0f, 1.0f }, { point { 0, 0 }, { 0, 0 }, { 4, 1 }, { 4, 1 } } },
         })
    {
        const Curve curve { c.segment };
        const auto p = curve.segmentControlPoints(0);
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_DOUBLE_EQ(p[i].x, c.points[i].x) << "curvature " << c.segment.curvature << " point " << i;
            if (!std::isnan(c.segment.curvature) || (i != 1 && i != 2))
                EXPECT_DOUBLE_EQ(p[i].y, c.points[i].y) << "curvature " << c.segment.curvature << " point " << i;
        }
    }
    EXPECT_THROW(Curve {}.segmentControlPoints(0), std::out_of_range);
}

TEST(AutomationCurve, Validity)
{
    struct Case { const char* what; Curve curve; bool valid; };
    for (const auto& c : { Case { "joined", { { 0, 2, 0, 0.5f, 0, 1 }, { 2, 4, 1, 0.5f, 0, 0 } }, true },
                           Case { "gap", { { 0, 2, 0, 0.5f, 0, 1 }, { 2.5, 4, 1, 0.5f, 0, 0 } }, false },
                           Case { "no length", { { 3, 3, 0, 0.5f, 0, 1 } }, false },
                           Case { "not a number", { { 0, std::nan(""), 0, 0.5f, 0, 1 } }, false },
                           Case { "empty", {}, true } })
    {
        if (c.valid)
            EXPECT_NO_THROW(Score::Automation::check_valid(c.curve)) << c.what;
        else
        {
            try
            {
                Score::Automation::check_valid(c.curve);
                ADD_FAILURE() << c.what;
            }
            catch (const Score::Automation::InvalidCurve& e)
            {
                EXPECT_STREQ(e.what(), "Invalid curve");
            }
        }
    }
}

TEST(AutomationCurve, ValuesComeFromTheSharedBezierHelperAndAreNeverNaN)
{
    const Curve curve { { 0, 2, 0.0f, 0.5f, 0.0f, 1.0f }, { 2, 4, 1.0f, 0.5f, 0.0f, 1.0f } };
    EXPECT_NEAR(*curve.value_at(1.0), 0.5f, 0.01f);
    EXPECT_NEAR(*curve.value_at(3.0), 1.0f, 1e-6f);
    EXPECT_FALSE(curve.value_at(4.0)) << "the end belongs to no segment";
    EXPECT_FALSE(curve.value_at(-1.0));
    EXPECT_FALSE(curve.value_at(std::nan("")));
    const Curve huge { { 0, 1, 1e38f, 0.5f, 0.0f, -1e38f } };
    for (double x : { 0.0, 0.25, 0.5, 0.999 })
        if (const auto v = huge.value_at(x))
            EXPECT_TRUE(std::isfinite(*v));
}

TEST(AutomationRegion, NewRegionHasOneFlatSegmentOverItsLength)
{
    vyr::test::ScoreSong s;
    for (auto type : { Region::AutomationCapture, Region::AutomationScript })
    {
        const auto region = asAutomation(s.add(2, 6, type));
        ASSERT_NE(region, nullptr);
        EXPECT_TRUE(region->destinations().empty());
        EXPECT_EQ(region->curve(), (Curve { { 0, 4, 1.0f, 0.5f, 0.0f, 1.0f } }));
        EXPECT_TRUE(region->revertDestOnExit.load());
        EXPECT_EQ(region->triggerTime.load(), 0);
        EXPECT_EQ(region->regionTypeName(), "region");
        EXPECT_FALSE(region->recording());
    }
}

TEST(AutomationRegion, ResizingRefitsTheCurve)
{
    struct Case { double end; Curve expected; };
    const Curve twoSegments { { 0, 2, 0, 0.5f, 0, 1 }, { 2, 4, 1, 0.5f, 0, 0 } };
    for (const auto& c : { Case { 3, { { 0, 2, 0, 0.5f, 0, 1 }, { 2, 3, 1, 0.5f, 0, 0 } } },
                           Case { 1, { { 0, 1, 0, 0.5f, 0, 1 } } },
                           Case { 6, { { 0, 2, 0, 0.5f, 0, 1 }, { 2, 6, 1, 0.5f, 0, 0 } } },
                           Case { 0, {} } })
    {
        Score::Automation::Region region(Application::Object::genRandomId(), "AutomRegion", nullptr, { 0, 4 },
                                         Region::AutomationScript);
        region.curve(twoSegments);
        // Moving the left edge keeps the curve relative to the region's begin.
        region.time({ 10, 10 + c.end });
        EXPECT_EQ(region.curve(), c.expected) << c.end;
    }
}

TEST(AutomationRegion, SettingAnInvalidCurveKeepsTheOldOne)
{
    Score::Automation::Region region(Application::Object::genRandomId(), "AutomRegion", nullptr, { 0, 4 },
                                     Region::AutomationScript);
    const auto before = region.curve();
    EXPECT_THROW(region.curve(Curve { { 0, 2, 0, 0.5f, 0, 1 }, { 3, 4, 0, 0.5f, 0, 1 } }), Score::Automation::InvalidCurve);
    EXPECT_EQ(region.curve(), before);
}

class AutomationXml : public testing::Test
{
protected:
    SilentProcessor processor;
    vyr::test::ScoreSong s { };
};

TEST(AutomationXmlSetup, ProcessorIsHandedToTransportsMadeAfterwards)
{
    SilentProcessor processor;
    vyr::test::offline_engine engine;
    engine.processor = &processor;
    Audio::Transport transport(static_cast<Application::Document*>(nullptr), engine);
    EXPECT_EQ(transport.processor, &processor);
}

TEST_F(AutomationXml, RoundTripKeepsDestinationsCurveAndFlags)
{
    auto& transport = *s.song.transport;
    transport.processor = &processor;
    const auto region = asAutomation(s.add(0, 4, Region::AutomationScript, "Fade"));
    region->destinations({ { 0, &transport, &processor, 1, 0.1f, -1.0f, 2.5f },
                           { 1, &transport, &processor, 7, -42.0f, 0.0f, 0.0f } });
    region->curve(Curve { { 0, 1.5, 0.25f, 0.3f, 0.1f, 1.0f }, { 1.5, 4, 1.0f, 0.5f, 0.0f, 0.0f } });
    region->revertDestOnExit = false;
    region->triggerTime = 3;

    const auto element = region->write();
    const auto* destinations = element->getChildByName("destinations");
    ASSERT_NE(destinations, nullptr);
    ASSERT_EQ(destinations->getNumChildElements(), 2);
    const auto* first = destinations->getChildElement(0);
    EXPECT_EQ(first->getTagName(), "destination");
    EXPECT_EQ(first->getStringAttribute("type"), "parameter");
    EXPECT_EQ(destinations->getChildElement(1)->getStringAttribute("type"), "program");
    EXPECT_EQ(first->getStringAttribute("object"), juce::String(qv::guid::toString(transport.id())));
    EXPECT_EQ(first->getStringAttribute("processor"), juce::String(qv::guid::toString(transport.id())));
    EXPECT_EQ(first->getStringAttribute("value"), "0.10000000149011611938");
    EXPECT_EQ(element->getChildElement(0)->getTagName(), "Doubleinterval");
    EXPECT_EQ(element->getChildElement(1)->getTagName(), "destinations");
    EXPECT_EQ(element->getChildElement(2)->getTagName(), "AutomationCurve");
    EXPECT_EQ(element->getStringAttribute("revertDestOnExit"), "0");

    Score::RegionSequence::Locker(s.track.regions).clear();
    const auto read = asAutomation(Score::read_region(*element));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->id(), region->id());
    EXPECT_EQ(read->regionType(), Region::AutomationScript);
    EXPECT_EQ(read->curve(), region->curve());
    EXPECT_FALSE(read->revertDestOnExit.load());
    EXPECT_EQ(read->triggerTime.load(), 3);
    const auto dests = read->destinations();
    ASSERT_EQ(dests.size(), 2u);
    EXPECT_EQ(dests[0].type, 0);
    EXPECT_EQ(dests[0].object, &transport);
    EXPECT_EQ(dests[0].processor, &processor);
    EXPECT_EQ(dests[0].arg, 1);
    EXPECT_EQ(dests[0].value, 0.1f);
    EXPECT_EQ(dests[0].min, -1.0f);
    EXPECT_EQ(dests[0].max, 2.5f);
    EXPECT_EQ(dests[1].type, 1);
    EXPECT_EQ(dests[1].value, -42.0f);
}

TEST_F(AutomationXml, ReadingFollowsTheFormatRules)
{
    const auto transportId = qv::guid::toString(s.song.transport->id());
    s.song.transport->processor = &processor;
    const auto destination = [&](const std::string& type, const std::string& object) {
        return "<destination type=\"" + type + "\" object=\"" + object + "\" processor=\"whatever\"/>";
    };
    const std::string span = "<Doubleinterval begin=\"0\" end=\"4\"/>";

    // Without the flags: revertDestOnExit is false; an unknown or untargetable object drops its destination.
    const auto region = asAutomation(Score::read_region(*parsed(
        "<loop regionType=\"3\">" + span + "<DESTINATIONS>" + destination(" program", transportId)
        + destination("parameter", std::string(32, '0')) + destination("parameter", qv::guid::toString(s.track.id()))
        + "</DESTINATIONS><automationcurve><s timeBegin=\"0\" timeEnd=\"1\" startValue=\"0.5\"/><s timeBegin=\"1\" timeEnd=\"1\"/>"
          "<s timeBegin=\"0.5\" timeEnd=\"2\" endValue=\"1\"/></automationcurve></loop>")));
    ASSERT_NE(region, nullptr);
    EXPECT_FALSE(region->revertDestOnExit.load());
    ASSERT_EQ(region->destinations().size(), 1u);
    EXPECT_EQ(region->destinations()[0].type, 1);
    EXPECT_EQ(region->destinations()[0].processor, &processor);
    // [0,1] [1,1] [0.5,2]: the empty segment goes, the last joins at 1 and ends at the region's length.
    EXPECT_EQ(region->curve(), (Curve { { 0, 1, 0.5f, 0, 0, 0 }, { 1, 4, 0, 0, 0, 1 } }));

    // A region type the file invents is kept, as an automation region.
    EXPECT_EQ(Score::read_region(*parsed("<loop regionType=\"7\">" + span + "</loop>"))->regionType(), 7);

    for (const auto& type : { "Parameter", "", "parameters" })
    {
        try
        {
            Score::read_region(*parsed("<loop regionType=\"2\">" + span + "<destinations>" + destination(type, transportId)
                                       + "</destinations></loop>"));
            ADD_FAILURE() << "accepted " << type;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "Bad destination type.");
        }
    }
}

TEST_F(AutomationXml, ACurveWithNothingUsableGetsTheDefaultSegment)
{
    for (const std::string curve : { "", "<AutomationCurve/>",
                                     "<AutomationCurve><s timeBegin=\"2\" timeEnd=\"1\"/><s timeBegin=\"1\" timeEnd=\"1\"/></AutomationCurve>" })
    {
        const auto region = asAutomation(Score::read_region(*parsed("<loop regionType=\"3\"><Doubleinterval begin=\"1\" end=\"4\"/>"
                                                                    + curve + "</loop>")));
        EXPECT_EQ(region->curve(), (Curve { { 0, 3, 1.0f, 0.5f, 0.0f, 1.0f } })) << curve;
    }
}

TEST_F(AutomationXml, CloneCopiesDestinationsAndCurve)
{
    const auto region = asAutomation(s.add(0, 4, Region::AutomationCapture, "Cap"));
    region->destinations({ { 0, s.song.transport.get(), &processor, 2, 0.5f, 0, 1 } });
    region->curve(Curve { { 0, 4, 0.0f, 0.2f, 0.0f, 1.0f } });
    region->triggerTime = 5;
    region->revertDestOnExit = false;
    const auto copy = asAutomation(region->clone());
    EXPECT_NE(copy->id(), region->id());
    EXPECT_EQ(copy->name(), "Cap");
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->curve(), region->curve());
    ASSERT_EQ(copy->destinations().size(), 1u);
    EXPECT_EQ(copy->destinations()[0].arg, 2);
    EXPECT_EQ(copy->triggerTime.load(), 5);
    EXPECT_FALSE(copy->revertDestOnExit.load());
}

} // namespace
