#pragma once
// A private JACK server with the dummy backend, for tests of the real audio
// device path on machines without sound hardware.
#include <string>
#include <sys/types.h>

namespace vyr::test {

/// Starts `jackd` with the dummy backend under a name of its own and points
/// this process's JACK clients (the audio library's among them) at it; stops
/// it again when destroyed. Never starts a server implicitly elsewhere.
class jack_server
{
public:
    jack_server(int sample_rate = 48000, int period = 256);
    ~jack_server();
    jack_server(const jack_server&) = delete;
    jack_server& operator=(const jack_server&) = delete;

    /// True once the server accepts clients and offers its playback ports.
    bool ready() const noexcept { return ready_; }
    const std::string& name() const noexcept { return name_; }
    int sample_rate() const noexcept { return sample_rate_; }
    int period() const noexcept { return period_; }

private:
    std::string name_;
    std::string previous_default_;
    bool had_previous_default_ = false;
    int sample_rate_;
    int period_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

/// Points this process's JACK clients at a server name that no server uses,
/// for as long as the object lives.
class no_jack_server
{
public:
    no_jack_server();
    ~no_jack_server();
    no_jack_server(const no_jack_server&) = delete;
    no_jack_server& operator=(const no_jack_server&) = delete;

private:
    std::string previous_;
    bool had_previous_ = false;
};

/// True when the machine has an ALSA playback or capture device.
bool machine_has_sound_card();

} // namespace vyr::test
