#include "arrangement/panel/midi_learn.h"

#include "audio/automation_track_processor.h"
#include "audio/midi_port.h"

#include <iomanip>
#include <sstream>

namespace event_surface {

namespace {

int kind_of(const Midi::Message& m)
{
    return m.status() >> 4;
}

bool is_note_kind(int kind)
{
    return kind == 0x8 || kind == 0x9;
}

} // namespace

std::string learn_prompt_text(bool command_track)
{
    return command_track ? "press any pedal" : "turn any knob";
}

std::string learn_prompt_hint(bool command_track)
{
    return command_track ? "(or pad, push button, or keyboard note)" : "(or slider, or expression pedal)";
}

std::optional<learned_message> scan_learn_histories(const std::vector<learn_input>& inputs, std::int64_t since,
                                                    std::ostream& log)
{
    constexpr auto kept = static_cast<std::uint64_t>(Audio::MidiPort::historySize);
    std::optional<learned_message> candidate;
    for (const auto& input : inputs)
    {
        if (input.port == nullptr)
            continue;
        const Audio::MidiPort& port = *input.port;
        const std::uint64_t count = port.historyCount.load(std::memory_order_acquire);
        const std::uint64_t first = count > kept ? count - kept : 0;
        for (std::uint64_t k = first; k < count; ++k)
        {
            const Audio::MidiPort::Tagged entry = port.history[k % kept];
            // The audio thread may have written a newer message over the slot while it was read.
            if (port.historyCount.load(std::memory_order_acquire) > k + kept)
                continue;
            const Midi::Message& m = entry.message;
            if (m.is_heap() || m.size() == 0 || m.status() >= 0xF0 || entry.tag <= since)
                continue;
            log << learn_log_record(entry.tag, m);
            candidate = learned_message { input.terminal, m };
        }
    }
    return candidate;
}

std::string learn_log_record(std::int64_t stamp, const Midi::Message& m)
{
    std::ostringstream out;
    out << stamp << '\n';
    const int kind = kind_of(m);
    if (kind == 0xB)
        out << "CC: " << int(m.data1()) << "; value: " << m.data2() / 127.0;
    else if (kind == 0xC)
        out << "PgmChg: " << int(m.data1());
    else if (is_note_kind(kind))
        out << "Note: " << int(m.data1()) << "; Chan: " << m.channel() << ";" << (m.is_note_on() ? " on" : " off")
            << "; velocity:" << m.data2() / 127.0;
    else
        out << "Unimplemented message: status=" << std::hex << int(m.status()) << "; data1=" << int(m.data1())
            << "; data2=" << int(m.data2());
    out << '\n';
    return out.str();
}

bool same_source(const Midi::Message& known, const Midi::Message& learned)
{
    const int a = kind_of(known), b = kind_of(learned);
    if (is_note_kind(a) && (is_note_kind(b) || b == 0xA))
        return known.data1() == learned.data1();
    if ((a == 0xB && b == 0xB) || (a == 0xC && b == 0xC))
        return known.data1() == learned.data1();
    return false;
}

std::string source_message_text(const Midi::Message& m)
{
    const int kind = kind_of(m);
    if (kind == 0xB)
        return "CC " + std::to_string(m.data1());
    if (kind == 0xC)
        return "PgmChg " + std::to_string(m.data1());
    if (is_note_kind(kind))
        return "Note " + m.pitchName();
    return {};
}

learn_session::learn_session(std::int64_t opened_at, clock now)
    : opened_at_(opened_at), now_(std::move(now)), opened_time_(now_())
{
}

learn_session::outcome learn_session::step(const std::vector<learn_input>& inputs,
                                           Audio::AutomationTrackProcessor& processor, std::ostream& log)
{
    if (auto candidate = scan_learn_histories(inputs, opened_at_, log))
    {
        const bool appended = processor.learn_unless_known(
            Audio::AutomationTrackProcessor::FilterEntry { candidate->terminal, std::move(candidate->message) },
            same_source);
        return appended ? outcome::learned : outcome::known;
    }
    if (now_() - opened_time_ > learn_timeout)
        return outcome::timed_out;
    return outcome::waiting;
}

} // namespace event_surface
