#include "tests/support/jack_server.h"

#include "tests/support/environment.h"
#include "tests/support/jack_registry.h"

#include <jack/jack.h>

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>


namespace vyr::test {

namespace {

constexpr auto startTimeout = std::chrono::seconds(15);
// jackd takes more than a second to shut down cleanly.
constexpr auto stopTimeout = std::chrono::seconds(8);
constexpr auto pollInterval = std::chrono::milliseconds(50);

std::atomic<int> serverCount { 0 };

std::string uniqueName(const char* kind)
{
    return std::string("vyr-") + kind + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serverCount);
}

bool remember(const char* variable, std::string& value)
{
    const char* current = std::getenv(variable);
    if (current != nullptr)
        value = current;
    return current != nullptr;
}

void restore(const char* variable, bool had, const std::string& value)
{
    if (had)
        ::setenv(variable, value.c_str(), 1);
    else
        ::unsetenv(variable);
}

// A server accepts clients a moment before its backend's ports exist, and a
// client that looks in that moment finds no device.
bool offers_playback(const std::string& server)
{
    jack_status_t status {};
    jack_client_t* client = jack_client_open("vyr-test-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                             &status, server.c_str());
    if (client == nullptr)
        return false;
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    const bool found = ports != nullptr && ports[0] != nullptr;
    if (ports != nullptr)
        jack_free(ports);
    jack_client_close(client);
    return found;
}

bool exited(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

} // namespace

jack_server::jack_server(int sample_rate, int period)
    : name_(uniqueName("jack")), sample_rate_(sample_rate), period_(period)
{
    had_previous_default_ = remember("JACK_DEFAULT_SERVER", previous_default_);
    ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);

    reclaim_dead_jack_servers();
    const std::string log = (sandbox() / (name_ + ".log")).string();
    const std::string rate = std::to_string(sample_rate);
    const std::string frames = std::to_string(period);
    // A loaded test machine is slow to answer; the default client timeout would
    // throw clients out while they are still opening.
    std::vector<std::string> args = { "jackd", "--no-realtime", "--timeout", "10000", "--name", name_,
                                      "-d", "dummy", "-r", rate, "-p", frames };
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The server stops with the test program, even when the test is killed
    // before it can stop it; only async-signal-safe calls after fork. It is
    // asked to stop, not killed: a killed server keeps its slot in JACK's
    // machine-wide registry of eight servers, and once the slots are full no
    // server starts until each stale one is reclaimed by its own name.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        const int input = ::open("/dev/null", O_RDONLY);
        const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (input >= 0)
            ::dup2(input, STDIN_FILENO);
        if (output >= 0)
        {
            ::dup2(output, STDOUT_FILENO);
            ::dup2(output, STDERR_FILENO);
        }
        ::execvp("jackd", argv.data());
        ::_exit(127);
    }
    if (pid_ < 0)
    {
        pid_ = -1;
        return;
    }

    const auto deadline = std::chrono::steady_clock::now() + startTimeout;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (offers_playback(name_))
        {
            ready_ = true;
            return;
        }
        if (exited(pid_))
        {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

jack_server::~jack_server()
{
    if (pid_ > 0)
    {
        ::kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + stopTimeout;
        bool gone = false;
        while (!(gone = exited(pid_)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(pollInterval);
        if (!gone)
        {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    restore("JACK_DEFAULT_SERVER", had_previous_default_, previous_default_);
}

no_jack_server::no_jack_server()
{
    had_previous_ = remember("JACK_DEFAULT_SERVER", previous_);
    ::setenv("JACK_DEFAULT_SERVER", uniqueName("none").c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
}

no_jack_server::~no_jack_server()
{
    restore("JACK_DEFAULT_SERVER", had_previous_, previous_);
}

bool machine_has_sound_card()
{
    boost::system::error_code error;
    for (boost::filesystem::directory_iterator it("/dev/snd", error), end; !error && it != end; it.increment(error))
    {
        const auto name = it->path().filename().string();
        if (name.rfind("pcmC", 0) == 0)
            return true;
    }
    return false;
}

} // namespace vyr::test
