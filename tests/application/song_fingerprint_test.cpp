// Whether a song differs from its saved state: what counts as a change and
// what is the pointer's or the transport's doing.
#include "application/song_fingerprint.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace {

std::uint64_t fingerprint_of(const std::string& text)
{
    const auto element = juce::parseXML(juce::String(text));
    EXPECT_NE(element, nullptr) << text;
    return element == nullptr ? 0 : Application::song_fingerprint(*element);
}

std::string song(const std::string& position, const std::string& first_track, const std::string& second_track)
{
    return "<document name=\"S\" endBeats=\"192\"><transport bpm=\"120\" position=\"" + position
           + "\"/><array name=\"tracks\">" + first_track + second_track + "</array></document>";
}

TEST(SongFingerprint, ThePlayPositionAndPointerDrivenAuditionAreNoChangeButEveryEditIs)
{
    const std::string hovered_off = "<track name=\"A\" audition=\"0\" hoverAudition=\"1\"/>";
    const std::string hovered_on = "<track name=\"A\" audition=\"1\" hoverAudition=\"1\"/>";
    const std::string plain_off = "<track name=\"B\" audition=\"0\" hoverAudition=\"0\"/>";
    const std::string plain_on = "<track name=\"B\" audition=\"1\" hoverAudition=\"0\"/>";
    const auto saved = fingerprint_of(song("0", hovered_off, plain_off));

    struct Case { const char* what; std::string song; bool differs; };
    const Case cases[] = {
        { "the play head moved", song("9600", hovered_off, plain_off), false },
        { "the pointer went over a hover-auditioned lane", song("0", hovered_on, plain_off), false },
        { "the audition button of a track without hover auditioning", song("0", hovered_off, plain_on), true },
        { "hover auditioning turned off", song("0", "<track name=\"A\" audition=\"0\" hoverAudition=\"0\"/>", plain_off), true },
        { "a track renamed", song("0", "<track name=\"C\" audition=\"0\" hoverAudition=\"1\"/>", plain_off), true },
        { "the song made longer",
          "<document name=\"S\" endBeats=\"208\"><transport bpm=\"120\" position=\"0\"/><array name=\"tracks\">"
              + hovered_off + plain_off + "</array></document>",
          true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(fingerprint_of(c.song) != saved, c.differs) << c.what;
}

} // namespace
