#pragma once
// MPEG audio (MP3) decoding for the files libsndfile does not open: the
// first frame is found in the data and its header read (channel count,
// sample rate, layer, bit rate), then the file is decoded frame by frame,
// with 16-bit samples turned into floats.
#include "model/audio_file_decoder.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Audio {

struct MpegFrameHeader
{
    int layer = 0;       ///< 1, 2 or 3
    int bitrateKbps = 0; ///< 0 for the free format
    int sampleRate = 0;
    int channels = 0;    ///< 1 for mono mode, else 2
    int frameBytes = 0;  ///< 0 for the free format
};

/// The header of the frame that starts at `offset`, if the bytes there are one.
std::optional<MpegFrameHeader> mpeg_frame_header(const std::vector<std::uint8_t>& data, std::size_t offset);

/// The offset and header of the first frame from `start` on: a valid header
/// followed by another of the same layer and rate (or by the end of the data).
std::optional<std::pair<std::size_t, MpegFrameHeader>> find_first_mpeg_frame(const std::vector<std::uint8_t>& data,
                                                                            std::size_t start);

/// Where the audio starts: after an ID3v2 tag the data holds whole, else 0.
std::size_t mpeg_audio_start(const std::vector<std::uint8_t>& data);

/// Decodes MPEG audio held in memory. Throws ClipReadException when no frame
/// is found or the stream uses the free format.
void decode_mpeg(const std::vector<std::uint8_t>& data, const std::string& path, AudioBlockSink& sink);

} // namespace Audio
