#include "audio/midi_effect.h"

#include <algorithm>
#include <sstream>

namespace Midi {

namespace {

std::uint8_t status(std::uint8_t kind, int channel) noexcept
{
    return static_cast<std::uint8_t>(kind + std::clamp(channel, 1, 16) - 1);
}

} // namespace

Message note_off(int note, int channel) noexcept
{
    return Message::inline_message(status(0x80, channel), static_cast<std::uint8_t>(note & 0x7F), 0);
}

Message note_on(int note, int channel, int velocity) noexcept
{
    return Message::inline_message(status(0x90, channel), static_cast<std::uint8_t>(note & 0x7F),
                                   static_cast<std::uint8_t>(std::clamp(velocity, 0, 127)));
}

Message control_change(int controller, int value, int channel) noexcept
{
    return Message::inline_message(status(0xB0, channel), static_cast<std::uint8_t>(controller & 0x7F),
                                   static_cast<std::uint8_t>(value & 0x7F));
}

std::string percent_text(float value)
{
    std::ostringstream text;
    text << value << "%";
    return text.str();
}

} // namespace Midi
