#include "arrangement/loops/waveform_rows.h"

#include <algorithm>
#include <cmath>

namespace event_surface {
namespace {

/// The thumbnail level a waveform level reads, and how many of its entries merge into one.
std::pair<std::size_t, std::size_t> source_of(const Audio::MinMaxThumbnail& thumbnail, int level) noexcept
{
    const std::size_t coarsest = thumbnail.levels.size() - 1;
    const auto wanted = static_cast<std::size_t>(level);
    const std::size_t source = std::min(wanted, coarsest);
    return { source, std::size_t { 1 } << (wanted - source) };
}

} // namespace

double waveform_rows::frames_per_entry(int level) noexcept
{
    return std::ldexp(Audio::MinMaxThumbnail::samplesPerEntry, level);
}

std::size_t waveform_rows::entries(const Audio::MinMaxThumbnail& thumbnail, int level) noexcept
{
    if (thumbnail.levels.empty())
        return 0;
    const auto [source, merged] = source_of(thumbnail, level);
    return thumbnail.levels[source].size() / merged;
}

int waveform_rows::level_for(double frames_per_pixel, double frames) noexcept
{
    int level = 0;
    while (level < max_level && frames_per_entry(level) < frames_per_pixel)
        ++level;
    while (level < max_level && frames / frames_per_entry(level) > double(row_width))
        ++level;
    return level;
}

void waveform_rows::next_frame(const void* texture_owner) noexcept
{
    ++frame_;
    if (texture_owner != texture_owner_)
    {
        texture_owner_ = texture_owner;
        slots_.fill(slot {});
    }
}

std::optional<waveform_rows::row_pair> waveform_rows::rows_for(const std::shared_ptr<Score::Clip>& take,
                                                               const Audio::MinMaxThumbnail& thumbnail, int level,
                                                               kiv::render::pass_list& passes, kiv::dyn_arena& arena)
{
    if (take == nullptr || thumbnail.levels.empty())
        return std::nullopt;
    const auto [source, merged] = source_of(thumbnail, level);
    const std::uint64_t lineage = thumbnail.levels[source].lineage();
    const std::size_t available = std::min(entries(thumbnail, level), row_width);

    slot* chosen = nullptr;
    for (auto& s : slots_)
        if (s.take_address == take.get() && s.level == level && !s.take.expired())
        {
            chosen = &s;
            break;
        }
    if (chosen == nullptr)
    {
        // The pair drawn longest ago, never one drawn in this frame.
        for (auto& s : slots_)
            if (s.drawn_frame != frame_ && (chosen == nullptr || s.drawn_frame < chosen->drawn_frame))
                chosen = &s;
        if (chosen == nullptr)
            return std::nullopt;
        *chosen = slot { take, take.get(), level, lineage, 0, 0 };
    }
    const int pair = static_cast<int>(chosen - slots_.data());
    // Entries replaced rather than appended to, or fewer than before: all again.
    if (chosen->lineage != lineage || available < chosen->uploaded)
    {
        chosen->lineage = lineage;
        chosen->uploaded = 0;
    }
    if (available > chosen->uploaded)
    {
        upload_(thumbnail, level, pair, chosen->uploaded, available, passes, arena);
        chosen->uploaded = available;
    }
    chosen->drawn_frame = frame_;
    return row_pair { pair, chosen->uploaded };
}

void waveform_rows::upload_(const Audio::MinMaxThumbnail& thumbnail, int level, int pair, std::size_t from,
                            std::size_t to, kiv::render::pass_list& passes, kiv::dyn_arena& arena) const
{
    const auto [source, merged] = source_of(thumbnail, level);
    const auto& entries = thumbnail.levels[source];
    kiv::render::pass::stream_waveform_texture_data below { static_cast<std::uint32_t>(2 * pair),
                                                            static_cast<std::uint32_t>(from),
                                                            kiv::render::arena_vector<std::uint8_t>(
                                                                kiv::dyn_arena_alloc<std::uint8_t>(arena)) };
    kiv::render::pass::stream_waveform_texture_data above { static_cast<std::uint32_t>(2 * pair + 1),
                                                            static_cast<std::uint32_t>(from),
                                                            kiv::render::arena_vector<std::uint8_t>(
                                                                kiv::dyn_arena_alloc<std::uint8_t>(arena)) };
    below.samples.reserve(to - from);
    above.samples.reserve(to - from);
    for (std::size_t i = from; i < to; ++i)
    {
        unsigned char d = 0, u = 0;
        for (std::size_t j = i * merged; j < (i + 1) * merged; ++j)
        {
            const auto& entry = entries[j];
            d = std::max(d, entry.first);
            u = std::max(u, entry.second);
        }
        below.samples.push_back(d);
        above.samples.push_back(u);
    }
    passes.emplace_back(std::move(below));
    passes.emplace_back(std::move(above));
}

} // namespace event_surface
