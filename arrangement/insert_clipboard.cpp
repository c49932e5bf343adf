#include "arrangement/insert_clipboard.h"

#include "arrangement/panel/plugin_labels.h"
#include "audio/channel.h"
#include "audio/context.h"
#include "audio/insert.h"
#include "audio/state_blob.h"
#include "ui_toolkit/clipboard.h"
#include "ui_toolkit/stage.h"

#include <cmath>
#include <cstdint>

namespace event_surface {

namespace {

std::string ascii_upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

/// The plug-in index whose description has this identifier, if any.
std::optional<int> index_of_identifier(const std::string& identifier,
                                       const juce::Array<juce::PluginDescription>& known,
                                       const std::vector<juce::PluginDescription>& builtins)
{
    const juce::String wanted(identifier);
    for (std::size_t i = 0; i < std::min<std::size_t>(builtins.size(), 2); ++i)
        if (builtins[i].createIdentifierString() == wanted)
            return ~static_cast<int>(i);
    for (int j = 0; j < known.size(); ++j)
        if (known.getReference(j).createIdentifierString() == wanted)
            return j;
    return std::nullopt;
}

const juce::PluginDescription* described(int id, const juce::Array<juce::PluginDescription>& known,
                                         const std::vector<juce::PluginDescription>& builtins)
{
    if (id < 0)
    {
        const auto b = static_cast<std::size_t>(~id);
        return b < builtins.size() ? &builtins[b] : nullptr;
    }
    return id < known.size() ? &known.getReference(id) : nullptr;
}

} // namespace

std::optional<nlohmann::json> make_insert_payload(const juce::PluginDescription& description,
                                                  const juce::MemoryBlock& state,
                                                  const std::map<std::string, int>& name_to_id,
                                                  const std::string& track_id, int insert_slot)
{
    const std::string name = plugin_display_name(description);
    auto found = name_to_id.find(ascii_upper(name));
    if (found == name_to_id.end())
        found = name_to_id.find(ascii_upper(description.name.toStdString()));
    if (found == name_to_id.end())
        return std::nullopt;
    return nlohmann::json {
        { "identifier", description.createIdentifierString().toStdString() },
        { "insert_slot", insert_slot },
        { "kpl_ix", found->second },
        { "name", name },
        { "state", Audio::encode_state(state) },
        { "track", track_id },
    };
}

payload_reading read_insert_payload(const std::string& type, const nlohmann::json& data,
                                    const juce::Array<juce::PluginDescription>& known,
                                    const std::vector<juce::PluginDescription>& builtins)
{
    payload_reading reading;
    if (type != plugin_payload_type || data.is_null())
        return reading;
    reading.kind = payload_kind::refused;
    if (!data.is_object())
        return reading;

    const auto index = data.find("kpl_ix");
    const auto name = data.find("name");
    const auto state = data.find("state");
    if (index == data.end() || !index->is_number_integer() || name == data.end() || !name->is_string()
        || state == data.end() || !state->is_string())
        return reading;
    const auto builtin_count = static_cast<std::int64_t>(std::min<std::size_t>(builtins.size(), 2));
    const std::int64_t id = index->is_number_unsigned()
                                ? static_cast<std::int64_t>(std::min<std::uint64_t>(index->get<std::uint64_t>(), INT32_MAX))
                                : index->get<std::int64_t>();
    if (id < -builtin_count || id >= known.size())
        return reading;

    int resolved = static_cast<int>(id);
    const std::string& display = name->get_ref<const std::string&>();
    if (const auto identifier = data.find("identifier"); identifier != data.end())
    {
        if (!identifier->is_string())
            return reading;
        const auto found = index_of_identifier(identifier->get<std::string>(), known, builtins);
        if (!found)
            return reading;
        resolved = *found;
    }
    else
    {
        const auto* d = described(resolved, known, builtins);
        if (d == nullptr || plugin_display_name(*d) != display)
            return reading;
    }

    const std::string& text = state->get_ref<const std::string&>();
    juce::MemoryBlock bytes;
    if (!text.empty())
    {
        // Six bits per character: a text this long cannot hold a bounded state.
        if (text.size() > max_pasted_state_bytes / 3 * 4 + 32)
            return reading;
        auto decoded = Audio::decode_state(text);
        if (!decoded || decoded->getSize() > max_pasted_state_bytes)
            return reading;
        bytes = std::move(*decoded);
    }

    reading.kind = payload_kind::accepted;
    reading.insert = { resolved, display, std::move(bytes) };
    return reading;
}

payload_reading read_insert_clipboard(const kiv::stage& stage, const Audio::Context& context)
{
    const auto [type, data] = stage.clipboard_contents(kiv::clipboard_type::general);
    return read_insert_payload(type, data, context.knownPlugins.getTypes(), context.customPlugins.descriptions);
}

std::string copy_insert_to_clipboard(const kiv::stage& stage, const Audio::Insert& insert,
                                     const std::string& track_id, int insert_slot)
{
    auto* processor = insert.nativeResource();
    // A plug-in that failed to load hosts a stand-in: no payload may name it.
    if (processor == nullptr || insert.isSubstitute())
        return {};
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    // The description the insert was made from is the known list's own entry,
    // which the identifier and the name map know it by.
    const auto payload = make_insert_payload(insert.description, state,
                                             Audio::third_party_plugin_name_to_id_map(insert.context), track_id,
                                             insert_slot);
    if (!payload)
        return {};
    stage.clipboard_contents(plugin_payload_type, *payload);
    return plugin_display_name(insert.description);
}

bool paste_insert(kiv::stage& stage, Audio::Channel& channel, int slot, const payload_reading& reading,
                  const std::function<void(int slot, int plugin_id)>& insert_at)
{
    if (reading.kind == payload_kind::other)
        return false;
    const auto refuse = [&] {
        stage.flash_message(wrong_plugin_type_message, wrong_plugin_type_color);
        return false;
    };
    if (reading.kind == payload_kind::refused || slot < 0 || static_cast<std::size_t>(slot) > channel.inserts.size())
        return refuse();
    const int id = reading.insert.plugin_id;
    bool fits = false;
    try
    {
        fits = channel.can_emplace_insert(slot, id, false);
    }
    catch (const std::exception&)
    {
        fits = false;
    }
    if (!fits)
        return refuse();

    const std::size_t before = channel.inserts.size();
    // The call may rebuild the panel that started the paste; nothing of it is used after.
    insert_at(slot, id);
    if (channel.inserts.size() != before + 1)
        return false;
    Audio::Insert& made = channel.inserts[static_cast<std::size_t>(slot)];
    if (reading.insert.state.getSize() > 0 && !made.isSubstitute() && made.nativeResource() != nullptr)
        made.nativeResource()->setStateInformation(reading.insert.state.getData(),
                                                    static_cast<int>(reading.insert.state.getSize()));
    stage.flash_message("Pasted " + reading.insert.name, kiv::colors::vantor_blue);
    return true;
}

int row_at(const std::vector<kiv::trect<double>>& rows, kiv::tpoint<double> point)
{
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        const auto& b = rows[r];
        if (b.x <= point.x && point.x < b.x + b.w && b.y <= point.y && point.y < b.y + b.h)
            return static_cast<int>(r);
    }
    return -1;
}

int list_paste_slot(const std::vector<kiv::trect<double>>& rows, kiv::tpoint<double> point, int offset)
{
    const int r = row_at(rows, point);
    if (r < 0)
        return offset;
    const auto& b = rows[static_cast<std::size_t>(r)];
    const double top = std::min(b.y, b.y + b.h);
    const double bottom = std::max(b.y, b.y + b.h);
    return std::abs(top - point.y) <= std::abs(bottom - point.y) ? r + offset : r + offset + 1;
}

} // namespace event_surface
