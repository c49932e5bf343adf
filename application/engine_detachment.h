#pragma once
// Taking the engine off the audio device while one song replaces another: the
// old song's tracks, processors and transport leave the main graph and the
// new song's enter it while no device callback runs the graph.
namespace Audio { class Context; }

namespace Application {

class engine_detachment
{
public:
    /// Removes the engine's device callback (waiting for a block in progress),
    /// gives it no processor and suspends the main graph. Main thread.
    explicit engine_detachment(Audio::Context& engine);
    /// Resumes the graph and hands it back to the device, also when the switch
    /// failed: the song that stays open keeps playing. Main thread.
    ~engine_detachment();
    engine_detachment(const engine_detachment&) = delete;
    engine_detachment& operator=(const engine_detachment&) = delete;

    /// True while a detachment lives; any thread (a probe on the audio thread).
    static bool active() noexcept;

private:
    Audio::Context& engine_;
};

} // namespace Application
