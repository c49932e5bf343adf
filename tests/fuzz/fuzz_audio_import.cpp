// Audio import: libsndfile with the MPEG path behind it, the MPEG decoder on
// its own, and the reader of clip WAV files.
#include "model/audio_clip.h"
#include "model/clip_registry.h"
#include "model/clip_wav.h"
#include "model/mpeg_decoder.h"
#include "model/stereo_pool.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

struct Discard final : Audio::AudioBlockSink
{
    void format(const Audio::AudioFileFormat&) override {}
    void block(const float*, const float*, int) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Audio::StereoPool pool(4, 16);
    static Score::ClipRegistry registry(Application::Object::genRandomId(), "clipRegistry", nullptr, pool);
    const auto path = vyr::fuzz::as_file(data, size, "input.audio");
    try
    {
        Audio::Clip clip(registry, 0);
        clip.importFile(path, nullptr);
        (void)clip.length();
    }
    catch (const Audio::ClipReadException&)
    {
    }
    try
    {
        Discard sink;
        Audio::decode_mpeg(std::vector<std::uint8_t>(data, data + size), path, sink);
    }
    catch (const Audio::ClipReadException&)
    {
    }
    (void)Audio::read_clip_wav(path, pool);
    return 0;
}
