#include "model/audio_file_decoder.h"

#include "model/mpeg_decoder.h"
#include "model/stereo_mixdown.h"

#include <sndfile.h>

#include <boost/filesystem/operations.hpp>

#include <fstream>
#include <memory>
#include <vector>

namespace Audio {

namespace {

constexpr int blockFrames = 1024;
/// A file the MPEG path reads whole must fit in memory comfortably.
constexpr std::uintmax_t largestMpegFile = std::uintmax_t(1) << 30;

struct SndfileCloser
{
    void operator()(SNDFILE* file) const noexcept { sf_close(file); }
};

std::string prefix(const std::string& path)
{
    return "Unable to read audio file: " + path;
}

std::vector<int> channelMap(SNDFILE* file, int channels)
{
    std::vector<int> map(static_cast<std::size_t>(channels));
    if (sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(sizeof(int) * map.size())) != SF_TRUE)
        map.clear();
    return map;
}

void decodeWithSndfile(SNDFILE* file, const SF_INFO& info, AudioBlockSink& sink)
{
    sink.format(AudioFileFormat { static_cast<double>(info.samplerate), info.channels, info.frames });
    const StereoMixdown mixdown(info.channels, channelMap(file, info.channels));
    std::vector<float> interleaved(static_cast<std::size_t>(blockFrames) * static_cast<std::size_t>(info.channels));
    std::vector<float> left(blockFrames);
    std::vector<float> right(blockFrames);
    for (;;)
    {
        const sf_count_t read = sf_readf_float(file, interleaved.data(), blockFrames);
        if (read <= 0)
            break;
        const int frames = static_cast<int>(read);
        mixdown.fold(interleaved.data(), frames, left.data(), right.data());
        sink.block(left.data(), right.data(), frames);
    }
}

std::vector<std::uint8_t> wholeFile(const std::string& path)
{
    boost::system::error_code error;
    const auto size = boost::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in || size > largestMpegFile)
        throw ClipReadException(prefix(path));
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
        throw ClipReadException(prefix(path));
    return data;
}

} // namespace

void decode_audio_file(const std::string& path, AudioBlockSink& sink)
{
    SF_INFO info {};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (file)
    {
        if (info.channels <= 0 || info.samplerate <= 0)
            throw ClipReadException(prefix(path) + ": the file names no channels or sample rate");
        decodeWithSndfile(file.get(), info, sink);
        return;
    }
    if (sf_error(nullptr) == SF_ERR_MALFORMED_FILE)
        throw ClipReadException(prefix(path) + ": " + sf_strerror(nullptr));
    // libsndfile does not know the file: it may be MPEG audio it does not take.
    decode_mpeg(wholeFile(path), path, sink);
}

} // namespace Audio
