#pragma once
// The application's hardware side: the connectable whose terminals stand for
// the audio device's channels and the MIDI ports, plus the merged MIDI input
// "All MIDI Inputs" and the stereo output "Master". Song channels cable to
// these exactly as they cable to each other. One per application, parent of
// no song; every change of device, rate, buffer size, ports or the user's
// hardware names goes through apply_audio_changes, which rebuilds the
// hardware terminals and reconnects the songs' cables by terminal name.
#include "audio/connectable.h"
#include "audio/user_hardware_names.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Audio {

class Cable;
class Context;
class AutomationTrackProcessor;
class Mixer;

class Patchbay final : public Connectable
{
public:
    static constexpr std::uint32_t noNode = 0xffffffffu;
    static constexpr const char* allMidiInputsName = "All MIDI Inputs";
    static constexpr const char* masterName = "Master";

    /// What the transaction asks of the open song's views; each may be left
    /// unset (no view: nothing is stopped or refreshed, cables are made with
    /// connect_terminals and removed through their mixer). Main thread.
    struct SongHooks
    {
        /// Switches the transport panel's Play off, as the user's click does.
        std::function<void()> stopPlayback;
        /// Makes a cable as the user's cable command does (it may rename an unnamed audio track).
        std::function<Cable*(Mixer&, Terminal*, Terminal*, std::string, std::string)> connectTerminals;
        /// Removes a cable as the user's command does.
        std::function<void(Mixer&, Cable&)> removeCable;
        /// Rebuilds the track panels.
        std::function<void()> refreshPanels;
    };

    /// Named "Patchbay" below the object root, with the id derived from that
    /// path; installs the transport's play head on the main graph. Makes no
    /// terminals yet (reset does). Main thread.
    explicit Patchbay(Context& context);
    /// Takes the device callback off the device and the graph out of the
    /// callback, then the hardware terminals and nodes.
    ~Patchbay() override;

    int type() const override { return Application::ObjectType::patchbay; }

    /// Builds the hardware side for the open device (apply_audio_changes with no change).
    void reset();
    /// The device-change transaction (main thread): suspends the main graph,
    /// takes out every hardware terminal, I/O node and hardware cable, runs
    /// `change`, builds the terminals again from the device and the MIDI ports
    /// that exist now, and reconnects the songs' cables by terminal name. The
    /// graph runs again and every recorded cable is made again (with a missing
    /// end where no terminal has its name) however the call ends. An exception
    /// from `change` is rethrown once all that is done; MIDI outputs that do not
    /// open are left out and reported afterwards as std::runtime_error.
    void apply_audio_changes(const std::function<void()>& change);

    /// Forget the user's names and flags of the audio inputs, the audio
    /// outputs or the MIDI ports, and give those terminals their default names.
    void restoreInputSettings();
    void restoreOutputSettings();
    void restoreMidiSettings();

    /// The user's display name and flag for a hardware terminal's default name.
    static UserHardwareNames::Entry userOverride(const std::string& defaultName);
    static void userOverride(const std::string& defaultName, const std::string& name);
    static void userOverride(const std::string& defaultName, bool enabled);
    /// Where the user's names are kept: the application's settings, or a store
    /// in memory when the engine runs without an application.
    static juce::PropertiesFile& userNamesStore();

    /// The "Master" terminal; null while no stereo output is enabled.
    Terminal* master() noexcept;
    /// The merged MIDI input, the last terminal of the MIDI inputs bay; null before reset.
    Terminal* allMidiInputs() noexcept;

    /// Main thread: songs' mixers register here, so that the transaction finds their cables.
    void addMixer(Mixer& mixer);
    void removeMixer(Mixer& mixer);

    /// A device change that ran without a caller to tell (the device watch)
    /// failed; the text says what. Main thread.
    boost::signals2::signal<void(const std::string&)> failed;

    std::uint32_t audioInputNode = noNode;
    std::uint32_t audioOutputNode = noNode;
    std::uint32_t midiOutputNode = noNode;
    SongHooks songHooks;

private:
    /// A cable taken out with a hardware terminal, to be made again by name.
    struct Relink
    {
        Mixer* mixer;
        std::string hardwareName;
        Terminal* channelEnd;
        float volume;
    };
    enum RelinkList { audioInputList, audioOutputList, midiInputList, midiOutputList, relinkLists };
    using RelinkRecords = std::array<std::vector<Relink>, relinkLists>;

    RelinkRecords takeOutHardware_();
    void buildAudio_(std::vector<std::string>& problems);
    void buildMidi_(std::vector<std::string>& problems);
    void relink_(const RelinkRecords& records, std::vector<std::string>& problems);
    void reconnectMissingEnds_(std::vector<std::string>& problems);
    Terminal& addAudioTerminal_(TerminalBay& bay, const std::string& name, bool isInput, std::vector<int> pins, int hwIoIx);
    void restore_(std::initializer_list<TerminalBay*> bays);
    Cable* connect_(Mixer& mixer, Terminal* source, Terminal* destination, std::string sourceName,
                    std::string destinationName);
    /// Runs f on the automation processor of every track of the registered songs.
    void forEachAutomationProcessor_(const std::function<void(AutomationTrackProcessor&)>& f);

    std::vector<Mixer*> mixers_;
};

/// The display name of a terminal: the user's name for a patch-bay terminal, else its name.
std::string display_name(const Terminal& terminal);

} // namespace Audio
