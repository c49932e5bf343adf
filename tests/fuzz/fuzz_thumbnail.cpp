// The thumbnail file reader, for both kinds of thumbnail.
#include "model/thumbnail_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    Audio::MinMaxThumbnail minMax;
    minMax.init(1 << 16, true);
    if (Audio::read_thumbnail(minMax, bytes))
        (void)Audio::thumbnail_bytes(minMax);
    Audio::RmsThumbnail rms;
    rms.init(1 << 16, false);
    if (Audio::read_thumbnail(rms, bytes))
        (void)Audio::thumbnail_bytes(rms);
    return 0;
}
