#pragma once
// The waveform texture's rows, shared by the audio loop views: each row pair
// holds one pyramid level of one take (row 2n + 1 how far it went above zero,
// row 2n how far below, one texel per entry from the take's first frame).
// Pairs go to the takes drawn in the frame, the least recently drawn one is
// reused, and a pair is uploaded again only when its take, its thumbnail or
// its level changes; a growing take uploads only its new entries. Main thread.
#include "model/shared_thumbnail.h"
#include "ui_toolkit/render_pass.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace Score { class Clip; }

namespace event_surface {

class waveform_rows
{
public:
    /// Texels in a row, and row pairs in the texture.
    static constexpr std::size_t row_width = 8192;
    static constexpr int pairs = 128;
    /// Levels past the thumbnail's coarsest merge its entries further, so a
    /// take of any length fits a row.
    static constexpr int max_level = 24;

    /// Mono samples per entry of `level`.
    static double frames_per_entry(int level) noexcept;
    /// Entries of `level` that a thumbnail holds (all its entries from frame 0).
    static std::size_t entries(const Audio::MinMaxThumbnail& thumbnail, int level) noexcept;
    /// The coarsest level that still gives one entry per `frames_per_pixel`
    /// frames or more, made coarser until `frames` fit a row.
    static int level_for(double frames_per_pixel, double frames) noexcept;

    /// A new frame begins: pairs drawn in the last one may be reused again.
    /// `texture_owner` names the renderer whose texture holds the rows; when
    /// it changes, every row is uploaded again.
    void next_frame(const void* texture_owner) noexcept;

    struct row_pair
    {
        /// Row pair n: rows 2n (below zero) and 2n + 1 (above zero).
        int pair = 0;
        /// Texels of the pair that hold entries, from column 0.
        std::size_t entries = 0;
    };
    /// The pair holding `level` of the take's thumbnail; appends to `passes`
    /// the uploads it still lacks. Nothing when every pair is drawn this frame.
    std::optional<row_pair> rows_for(const std::shared_ptr<Score::Clip>& take, const Audio::MinMaxThumbnail& thumbnail,
                                     int level, kiv::render::pass_list& passes, kiv::dyn_arena& arena);

private:
    struct slot
    {
        std::weak_ptr<Score::Clip> take;
        const Score::Clip* take_address = nullptr;
        int level = -1;
        /// The thumbnail level's lineage when its entries were uploaded.
        std::uint64_t lineage = 0;
        std::size_t uploaded = 0;
        std::uint64_t drawn_frame = 0;
    };

    void upload_(const Audio::MinMaxThumbnail& thumbnail, int level, int pair, std::size_t from, std::size_t to,
                 kiv::render::pass_list& passes, kiv::dyn_arena& arena) const;

    std::array<slot, pairs> slots_ {};
    std::uint64_t frame_ = 1;
    const void* texture_owner_ = nullptr;
};

} // namespace event_surface
