#include "arrangement/surface/loop_export_names.h"

#include "model/clip.h"

#include <algorithm>
#include <set>

namespace event_surface {

namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

/// The longest prefix of `text` of at most `bytes` bytes that ends on a UTF-8 boundary.
std::string utf8_prefix(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    // A continuation byte (10xxxxxx) belongs to the character before it.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

/// Splits "name.ext" into "name" and ".ext" (no extension for a name without a dot after its first byte).
std::pair<std::string, std::string> split_extension(const std::string& file_name)
{
    const auto dot = file_name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return { file_name, "" };
    return { file_name.substr(0, dot), file_name.substr(dot) };
}

} // namespace

std::string safe_file_name(const std::string& stem, const std::string& extension)
{
    std::string name;
    name.reserve(stem.size());
    for (const char c : stem)
        name.push_back(c == '/' || is_control(static_cast<unsigned char>(c)) ? '_' : c);
    for (auto& c : name)
    {
        if (c != '.')
            break;
        c = '_';
    }
    if (name.empty())
        name = "_";
    std::string safe_extension;
    for (const char c : extension)
        if (c != '/' && !is_control(static_cast<unsigned char>(c)))
            safe_extension.push_back(c);
    safe_extension = utf8_prefix(safe_extension, 16);
    name = utf8_prefix(name, longest_file_name - safe_extension.size());
    if (name.empty())
        name = "_";
    return name + safe_extension;
}

std::string loop_export_file_name(const std::string& track_name, const std::string& loop_name, int take, bool midi)
{
    return safe_file_name(track_name + " - " + loop_name + " - Take " + std::to_string(take), midi ? ".mid" : ".wav");
}

std::string numbered_file_name(const std::string& file_name, int n)
{
    const auto [stem, extension] = split_extension(file_name);
    const std::string suffix = " (" + std::to_string(n) + ")";
    // Cut the stem, not the number, when the name is at its longest already.
    const std::size_t room = longest_file_name - std::min(longest_file_name, suffix.size() + extension.size());
    const std::string cut = utf8_prefix(stem, room);
    return safe_file_name(cut + suffix, extension);
}

std::vector<loop_export_entry> plan_loop_export(const std::vector<loop_export_source>& sources)
{
    std::vector<loop_export_entry> entries;
    for (const auto& source : sources)
        if (source.clip != nullptr)
            entries.push_back({ source.clip, loop_export_file_name(source.track_name, source.loop_name, source.clip->take,
                                                                   source.clip->clip_type() == 1) });
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.clip->id() != b.clip->id())
            return a.clip->id() < b.clip->id();
        return a.file_name < b.file_name;
    });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const auto& a, const auto& b) { return a.clip == b.clip && a.file_name == b.file_name; }),
                  entries.end());
    // Within one export every file name is used once.
    std::set<std::string> taken;
    for (const auto& entry : entries)
        taken.insert(entry.file_name);
    std::set<std::string> used;
    for (auto& entry : entries)
    {
        if (used.insert(entry.file_name).second)
            continue;
        for (int n = 2;; ++n)
        {
            auto candidate = numbered_file_name(entry.file_name, n);
            if (taken.count(candidate) == 0 && used.count(candidate) == 0)
            {
                entry.file_name = std::move(candidate);
                used.insert(entry.file_name);
                break;
            }
        }
    }
    return entries;
}

} // namespace event_surface
