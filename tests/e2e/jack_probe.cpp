// A JACK client for the end-to-end tests: it stands where a musician's
// sound card would. It can play a sine into other clients' input ports,
// record other clients' output ports into a WAV file, and it counts the
// server's xruns and samples its DSP load while it runs.
//
//   vyr_jack_probe [--sine HZ --to PORT]... [--record FILE --from PORT]...
//                  [--peaks SECONDS --from PORT]... [--seconds S]
//                  [--busy FRACTION] [--helpers N --helper-busy FRACTION]
//
// Runs for S seconds (default: until SIGTERM or SIGINT), then writes the
// recording and prints "xrun_at FRAME" for each xrun, "xruns N",
// "dsp_load_mean X" and "dsp_load_max Y". The recording follows the server's
// clock: a cycle lost to an xrun stays silent in it. With --peaks it keeps
// no recording but the loudest sample of its inputs in each stretch of
// SECONDS, printed as "peak INDEX VALUE": a listener that can stay for hours
// without joining and leaving the server's graph, which costs xruns.
// With --busy the process callback works that fraction of each cycle; with
// --helpers it starts N threads at the callback's real-time priority that nap
// 250 us at a time and work FRACTION of a cycle once each cycle: a peer that
// meets the machine the way an application with real-time workers does.
// The server is the one JACK_DEFAULT_SERVER names.
#include <jack/jack.h>
#include <jack/thread.h>
#include <pthread.h>
#include <sched.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> stopRequested { false };
std::atomic<int> xruns { 0 };

struct Sine
{
    double hz;
    std::string to;
    jack_port_t* port = nullptr;
    double phase = 0.0;
};

struct Recording
{
    std::string from;
    jack_port_t* port = nullptr;
};

std::vector<Sine> sines;
std::vector<Recording> inputs;
// Recorded frames, interleaved; sized once before the client starts, so the
// process callback never allocates.
std::vector<float> recorded;
std::atomic<std::size_t> recordedFrames { 0 };
// With --peaks: the loudest sample of each stretch of peakFrames frames.
jack_nframes_t peakFrames = 0;
std::vector<float> peaks;
std::atomic<std::size_t> peakCount { 0 };
double sampleRate = 48000.0;
jack_client_t* client = nullptr;
// The server's frame time of the first recorded block; -1 before it.
std::atomic<long long> firstFrameTime { -1 };
// Fractions of a cycle that the callback and each helper work.
double busyFraction = 0.0, helperBusyFraction = 0.0;
jack_nframes_t cycleFrames = 256;
// Bumped by each cycle; a helper works once for each value it sees.
std::atomic<std::uint64_t> cycles { 0 };

using Clock = std::chrono::steady_clock;

// Spins (no system call: the clock is read in user space) for `fraction` of
// a cycle from `from`.
void workUntil(Clock::time_point from, double fraction)
{
    const auto until = from + std::chrono::duration<double>(fraction * cycleFrames / sampleRate);
    volatile double sink = 0.0;
    while (Clock::now() < until)
        for (int i = 0; i < 64; ++i)
            sink = sink + std::sqrt(static_cast<double>(i));
}

void helper(int priority)
{
    sched_param param {};
    param.sched_priority = priority;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0)
        std::fprintf(stderr, "vyr_jack_probe: a helper got no real-time priority\n");
    std::uint64_t seen = cycles.load();
    while (!stopRequested)
    {
        const std::uint64_t now = cycles.load(std::memory_order_acquire);
        if (now != seen)
        {
            seen = now;
            workUntil(Clock::now(), helperBusyFraction);
        }
        else
            std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
}

int process(jack_nframes_t frames, void*)
{
    const auto began = Clock::now();
    cycles.fetch_add(1, std::memory_order_release);
    // Xruns are placed on this clock too, recording or not.
    const jack_nframes_t now = jack_last_frame_time(client);
    if (firstFrameTime.load() < 0)
        firstFrameTime = now;
    for (auto& sine : sines)
    {
        auto* out = static_cast<float*>(jack_port_get_buffer(sine.port, frames));
        const double step = 2.0 * M_PI * sine.hz / sampleRate;
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            out[i] = static_cast<float>(0.5 * std::sin(sine.phase));
            sine.phase = std::fmod(sine.phase + step, 2.0 * M_PI);
        }
    }
    if (peakFrames > 0)
    {
        const auto since = static_cast<std::size_t>(now - static_cast<jack_nframes_t>(firstFrameTime.load()));
        for (const auto& input : inputs)
        {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(input.port, frames));
            for (jack_nframes_t i = 0; i < frames && (since + i) / peakFrames < peaks.size(); ++i)
            {
                float& loudest = peaks[(since + i) / peakFrames];
                loudest = std::max(loudest, std::fabs(in[i]));
            }
        }
        const std::size_t reached = std::min(peaks.size(), (since + frames - 1) / peakFrames + 1);
        if (reached > peakCount.load(std::memory_order_relaxed))
            peakCount.store(reached, std::memory_order_release);
    }
    else if (!inputs.empty())
    {
        // Each block lands at its place in the server's time: a cycle the
        // server dropped (an xrun) leaves silence, not a jump in the recording.
        const std::size_t channels = inputs.size();
        const std::size_t start = static_cast<jack_nframes_t>(now - static_cast<jack_nframes_t>(firstFrameTime.load()));
        const std::size_t capacity = recorded.size() / channels;
        const std::size_t n = start < capacity ? std::min<std::size_t>(frames, capacity - start) : 0;
        for (std::size_t c = 0; c < channels; ++c)
        {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(inputs[c].port, frames));
            for (std::size_t i = 0; i < n; ++i)
                recorded[(start + i) * channels + c] = in[i];
        }
        if (n > 0)
            recordedFrames.store(start + n, std::memory_order_release);
    }
    if (busyFraction > 0.0)
        workUntil(began, busyFraction);
    return 0;
}

// Where in the recording each xrun fell, so a measurement can leave out the
// stretch of time that the server lost; written by the notification thread.
constexpr int maxXrunsKept = 4096;
std::atomic<long long> xrunFrames[maxXrunsKept];

int onXrun(void*)
{
    const int index = xruns++;
    if (index < maxXrunsKept)
    {
        const long long first = firstFrameTime.load();
        // Signed, for an xrun just before the first block.
        const auto since = static_cast<std::int32_t>(jack_frame_time(client) - static_cast<jack_nframes_t>(first));
        xrunFrames[index] = first < 0 ? 0 : since;
    }
    return 0;
}

void onSignal(int) { stopRequested = true; }

[[noreturn]] void usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--sine HZ --to PORT]... [--record FILE --from PORT]... [--peaks SECONDS --from PORT]..."
                         " [--seconds S] [--busy FRACTION] [--helpers N --helper-busy FRACTION]\n", program);
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    std::string recordFile;
    double seconds = 0.0, peakSeconds = 0.0;
    int helperCount = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(argv[0]);
            return argv[++i];
        };
        if (arg == "--sine")
            sines.push_back({ std::stod(value()), {} });
        else if (arg == "--to" && !sines.empty())
            sines.back().to = value();
        else if (arg == "--record")
            recordFile = value();
        else if (arg == "--peaks")
            peakSeconds = std::stod(value());
        else if (arg == "--from")
            inputs.push_back({ value() });
        else if (arg == "--seconds")
            seconds = std::stod(value());
        else if (arg == "--busy")
            busyFraction = std::stod(value());
        else if (arg == "--helpers")
            helperCount = std::stoi(value());
        else if (arg == "--helper-busy")
            helperBusyFraction = std::stod(value());
        else
            usage(argv[0]);
    }
    if (!inputs.empty() && recordFile.empty() == (peakSeconds <= 0.0))
        usage(argv[0]);

    jack_status_t status {};
    client = jack_client_open("vyr-probe", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf(stderr, "vyr_jack_probe: no JACK server (status 0x%x)\n", unsigned(status));
        return 1;
    }
    sampleRate = jack_get_sample_rate(client);
    cycleFrames = jack_get_buffer_size(client);
    for (std::size_t i = 0; i < sines.size(); ++i)
        sines[i].port = jack_port_register(client, ("sine_" + std::to_string(i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsOutput, 0);
    for (std::size_t i = 0; i < inputs.size(); ++i)
        inputs[i].port = jack_port_register(client, ("rec_" + std::to_string(i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                            JackPortIsInput, 0);
    // Ten minutes of recording at most, allocated before the first callback.
    const double recordSeconds = seconds > 0.0 ? seconds + 5.0 : 600.0;
    if (peakSeconds > 0.0)
    {
        peakFrames = std::max<jack_nframes_t>(1, static_cast<jack_nframes_t>(peakSeconds * sampleRate));
        // Four hours of stretches at most.
        peaks.assign(static_cast<std::size_t>((seconds > 0.0 ? seconds + 5.0 : 4 * 3600.0) / peakSeconds) + 1, 0.0f);
    }
    else
        recorded.assign(static_cast<std::size_t>(recordSeconds * sampleRate) * std::max<std::size_t>(inputs.size(), 1),
                        0.0f);
    jack_set_process_callback(client, process, nullptr);
    jack_set_xrun_callback(client, onXrun, nullptr);
    if (jack_activate(client) != 0)
    {
        std::fprintf(stderr, "vyr_jack_probe: cannot activate\n");
        return 1;
    }
    for (const auto& sine : sines)
        if (!sine.to.empty() && jack_connect(client, jack_port_name(sine.port), sine.to.c_str()) != 0)
            std::fprintf(stderr, "vyr_jack_probe: cannot connect to %s\n", sine.to.c_str());
    for (const auto& input : inputs)
        if (jack_connect(client, input.from.c_str(), jack_port_name(input.port)) != 0)
            std::fprintf(stderr, "vyr_jack_probe: cannot connect from %s\n", input.from.c_str());
    std::vector<std::thread> helpers;
    for (int i = 0; i < helperCount; ++i)
        helpers.emplace_back(helper, std::max(1, jack_client_real_time_priority(client)));
    std::printf("ready\n");
    std::fflush(stdout);

    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    const auto start = std::chrono::steady_clock::now();
    double loadSum = 0.0, loadMax = 0.0;
    int loadSamples = 0;
    while (!stopRequested)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double load = jack_cpu_load(client);
        loadSum += load;
        loadMax = std::max(loadMax, load);
        ++loadSamples;
        if (seconds > 0.0 && std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(seconds))
            break;
    }
    stopRequested = true;
    for (auto& thread : helpers)
        thread.join();
    jack_deactivate(client);
    jack_client_close(client);

    if (!recordFile.empty())
    {
        SF_INFO info {};
        info.samplerate = static_cast<int>(sampleRate);
        info.channels = static_cast<int>(inputs.size());
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(recordFile.c_str(), SFM_WRITE, &info);
        if (file == nullptr)
        {
            std::fprintf(stderr, "vyr_jack_probe: cannot write %s\n", recordFile.c_str());
            return 1;
        }
        sf_writef_float(file, recorded.data(), static_cast<sf_count_t>(recordedFrames.load()));
        sf_close(file);
    }
    for (std::size_t i = 0; i < peakCount.load(); ++i)
        std::printf("peak %zu %.6f\n", i, static_cast<double>(peaks[i]));
    for (int i = 0; i < std::min(xruns.load(), maxXrunsKept); ++i)
        std::printf("xrun_at %lld\n", xrunFrames[i].load());
    std::printf("xruns %d\ndsp_load_mean %.3f\ndsp_load_max %.3f\n", xruns.load(),
                loadSamples > 0 ? loadSum / loadSamples : 0.0, loadMax);
    return 0;
}
