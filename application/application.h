#pragma once
// The process-wide application object: root of the persistent object tree,
// holder of the settings store and of everything that lives for the whole run.
#include "application/project_source.h"
#include "model/clip_registry.h"
#include "model/object.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <tuple>
#include <vector>

namespace juce { class ApplicationProperties; }
namespace kiv { class stage; }
namespace juce { class FileSearchPath; }
namespace Audio {
class Context;
class Patchbay;
namespace PluginScanning { class Master; }
} // namespace Audio

namespace Application {

class Document;
namespace temp_folders { class startup_folder; }

class Application final : public Object
{
public:
    static constexpr const char* objectName = "VYR";

    /// The application object, created on first use (main thread).
    static Application& get();
    /// Destroys the application object at shut-down.
    static void destroy();

    ~Application() override;

    int type() const override { return ObjectType::application; }
    std::unique_ptr<juce::XmlElement> write() const override { return Object::write(); }
    /// The patch bay alone, once it exists (empty before).
    ConstChildren children() const override;
    Children children() override;
    Children weakChildren() override { return children(); }

    class PImpl;
    PImpl& pimpl() noexcept { return *pimpl_; }

    /// The one window's stage, built by initialize() from the resource folder's font
    /// database, glyph atlas, sprite index and sprite atlas; null before.
    kiv::stage* stage() noexcept { return stage_.get(); }

private:
    Application();
    friend class PImpl;
    std::unique_ptr<kiv::stage> stage_;
    std::unique_ptr<PImpl> pimpl_;
};

/// The application's private part.
class Application::PImpl
{
public:
    explicit PImpl(Application& owner);
    ~PImpl();

    /// The start-up steps that exist so far: builds the stage from the resources
    /// (a missing or damaged one throws kiv::resource_error), binds the audio
    /// library's message thread to the calling thread, makes the application the
    /// object root, wipes and recreates the start-up folder and opens the settings store.
    void initialize();
    /// After initialize(): builds the engine root from the settings "audioDeviceState"
    /// and "pluginList" (either may be missing) and the crashed-plug-ins file in
    /// the settings folder, then the patch bay, whose hardware terminals follow
    /// the open device. An engine root built before is destroyed after the new
    /// one exists. Throws std::runtime_error with the engine root's message
    /// when no audio output device can be opened. Main thread.
    void start_engine();
    /// Detaches the engine before anything is destroyed: the device stops
    /// calling the engine, which then holds no processor and no render
    /// sequence. Main thread, at the end of the run.
    void shutdown();

    /// This instance's start-up folder, emptied at start; null before initialize().
    const temp_folders::startup_folder* startup_folder() const noexcept { return startupFolder_.get(); }
    /// The patch bay as the application's only child; empty before start_engine().
    Object::Children children();
    /// Clips that belong to no song, named "clipRegistry".
    Score::ClipRegistry& clip_registry() noexcept { return *clipRegistry_; }

    juce::ApplicationProperties& properties() noexcept { return *properties_; }

    /// Asks the user a question with buttons, modally; initialize() points it
    /// at the stage's alert. Empty before, which answers as a closed alert.
    ask_function ask;

    /// A song opened or saved lately: when, and its package folder.
    using mru_entry = std::tuple<std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>,
                                 boost::filesystem::path>;
    /// The recent songs as stored under "mruSongs", in the stored order (newest
    /// first unless edited by hand); as far as it can be read. Main thread.
    std::vector<mru_entry> mru_songs() const;
    /// Makes a saved song's folder the newest entry, keeping at most ten, and
    /// writes the settings at once; a song never saved is not listed. Main thread.
    void add_mru_song(Document& song);
    /// Forgets a folder and writes the settings at once. Main thread.
    void remove_mru_song(const boost::filesystem::path& folder);
    /// Empties the list. Main thread.
    void clear_mru_songs();
    /// The engine root and the patch bay; null until start_engine() succeeded.
    Audio::Context* engine() noexcept { return engine_.get(); }
    Audio::Patchbay* patchbay() noexcept { return patchbay_.get(); }

    /// The plug-in folders: those stored under "storedPluginDirs" in their
    /// order, else the formats' default folders; each once. Main thread.
    void build_plugin_search_path();
    /// Makes a new plug-in scanner on the search path, replacing any before it;
    /// its progress shows as flash messages. Main thread, after start_engine().
    void init_plugin_scanning();
    /// Scans in the background the plug-in files that are neither known nor
    /// failed nor crashed, unless a scan runs or none is left. Main thread or
    /// the global queue (the preferences' Rescan).
    void scanPlugins();
    /// Empties the crashed-plug-ins file and the failed list. Main thread.
    void clear_failed_plugin_list();
    /// A scan has been started in this run.
    bool scan_started() const noexcept { return scan_started_.load(); }
    juce::FileSearchPath& plugin_search_path() noexcept { return *search_path_; }
    Audio::PluginScanning::Master* scanner() noexcept { return scanner_.get(); }

private:
    Application& owner_;
    /// Expires with the private part; what is queued for it later finds it gone.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    std::unique_ptr<temp_folders::startup_folder> startupFolder_;
    std::unique_ptr<juce::FileSearchPath> search_path_;
    /// Set by whichever thread starts a scan, read by the preferences on the main thread.
    std::atomic<bool> scan_started_ { false };
    std::unique_ptr<juce::ApplicationProperties> properties_;
    // The patch bay goes before the engine root it lives in; the scanner
    // before the engine root whose plug-in list it fills.
    std::unique_ptr<Audio::Context> engine_;
    std::unique_ptr<Audio::Patchbay> patchbay_;
    std::unique_ptr<Audio::PluginScanning::Master> scanner_;
    // Last: it keeps its audio in the engine root's pool.
    std::unique_ptr<Score::ClipRegistry> clipRegistry_;
};

} // namespace Application
