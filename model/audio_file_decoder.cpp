#include "model/audio_file_decoder.h"

#include "model/atomic_file.h"
#include "model/mpeg_decoder.h"
#include "model/stereo_mixdown.h"

#include <sndfile.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Audio {

namespace {

constexpr int blockFrames = 4096;
/// A file the MPEG path reads whole must fit in memory comfortably.
constexpr std::uintmax_t largestMpegFile = std::uintmax_t(1) << 30;

struct SndfileCloser
{
    void operator()(SNDFILE* file) const noexcept { sf_close(file); }
};

/// The file as libsndfile reads it, through a large buffer of our own: the
/// decoder asks for a few kilobytes at a time, and a system call for each
/// would cost as much as the decoding.
class BufferedInput
{
public:
    static constexpr std::size_t bufferBytes = std::size_t(1) << 20;

    explicit BufferedInput(const std::string& path) : fd_(Utility::open_file_for_reading(path, problem_))
    {
        struct stat info {};
        if (fd_ >= 0 && ::fstat(fd_, &info) == 0)
        {
            size_ = info.st_size;
            buffer_.resize(bufferBytes);
        }
        else if (fd_ >= 0)
        {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~BufferedInput()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    BufferedInput(const BufferedInput&) = delete;
    BufferedInput& operator=(const BufferedInput&) = delete;

    bool isOpen() const noexcept { return fd_ >= 0; }

    static SF_VIRTUAL_IO callbacks()
    {
        SF_VIRTUAL_IO io {};
        io.get_filelen = [](void* self) { return static_cast<BufferedInput*>(self)->size_; };
        io.seek = [](sf_count_t offset, int whence, void* self) { return static_cast<BufferedInput*>(self)->seek(offset, whence); };
        io.read = [](void* data, sf_count_t count, void* self) { return static_cast<BufferedInput*>(self)->read(data, count); };
        io.write = [](const void*, sf_count_t, void*) { return sf_count_t { 0 }; };
        io.tell = [](void* self) { return static_cast<BufferedInput*>(self)->position_; };
        return io;
    }

private:
    sf_count_t seek(sf_count_t offset, int whence)
    {
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position_ : size_;
        const sf_count_t target = base + offset;
        if (target < 0)
            return -1;
        position_ = target;
        return position_;
    }

    sf_count_t read(void* data, sf_count_t count)
    {
        auto* out = static_cast<char*>(data);
        sf_count_t done = 0;
        while (done < count && position_ < size_)
        {
            if (position_ < bufferStart_ || position_ >= bufferEnd_)
            {
                const ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), position_);
                if (got <= 0)
                    break;
                bufferStart_ = position_;
                bufferEnd_ = position_ + got;
            }
            const auto piece = std::min(count - done, bufferEnd_ - position_);
            std::memcpy(out + done, buffer_.data() + (position_ - bufferStart_), static_cast<std::size_t>(piece));
            done += piece;
            position_ += piece;
        }
        return done;
    }

    std::string problem_; // declared before the descriptor, which fills it
    int fd_;
    sf_count_t size_ = 0;
    sf_count_t position_ = 0;
    std::vector<char> buffer_;
    sf_count_t bufferStart_ = 0;
    sf_count_t bufferEnd_ = 0;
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
    // A named pipe has no size: it is refused before it is opened, which would block.
    if (error || size > largestMpegFile)
        throw ClipReadException(prefix(path));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ClipReadException(prefix(path));
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
        throw ClipReadException(prefix(path));
    return data;
}

} // namespace

void decode_audio_file(const std::string& path, AudioBlockSink& sink)
{
    BufferedInput input(path);
    if (!input.isOpen())
        throw ClipReadException(prefix(path));
    SF_INFO info {};
    SF_VIRTUAL_IO io = BufferedInput::callbacks();
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &input));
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
