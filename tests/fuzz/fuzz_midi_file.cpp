// MIDI file import: the file reader and what a clip makes of one track.
#include "model/clip_registry.h"
#include "model/midi_clip.h"
#include "model/stereo_pool.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Audio::StereoPool pool(1, 4);
    static Score::ClipRegistry registry(Application::Object::genRandomId(), "clipRegistry", nullptr, pool);
    if (const auto tracks = Midi::read_midi_data(data, size))
        for (const auto& track : *tracks)
            for (const auto& event : track)
                (void)event.message.pitchName();
    const auto path = vyr::fuzz::as_file(data, size, "input.mid");
    Midi::Clip clip(registry, 0);
    std::atomic<double> progress { 0 };
    clip.importMidiFileTrack(path, 0, progress);
    clip.importMidiFileTrack(path, 1, progress);
    (void)clip.note_sequence();
    (void)clip.length();
    return 0;
}
