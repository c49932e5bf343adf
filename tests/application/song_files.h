#pragma once
// A song of the application on an engine without a device, made of the
// things a package must keep: an audio track with an audio take, a MIDI
// track with a MIDI take, a command track between them and cables; and the
// small file helpers the package tests share.
#include "application/application.h"
#include "application/document.h"
#include "application/song_package.h"
#include "application/temp_folders.h"
#include "model/guid.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"
#include "tests/support/song_content.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vyr::test {

namespace fs = boost::filesystem;

inline std::string text_of(const fs::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

inline void write_text(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file.string(), std::ios::binary) << text;
}

/// Every file below a folder with its content, by path relative to the folder.
inline std::map<std::string, std::string> files_below(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (fs::is_regular_file(entry.status()))
            files[fs::relative(entry.path(), folder).string()] = text_of(entry.path());
    return files;
}

/// Sets a file's modification time, seconds from now.
/// The track list of a project element (its child named "tracks"), or null.
inline juce::XmlElement* track_list_of(juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
        if (child->getStringAttribute("name") == "tracks")
            return child;
    return nullptr;
}

inline void set_modified(const fs::path& file, int secondsFromNow)
{
    fs::last_write_time(file, std::time(nullptr) + secondsFromNow);
}

/// The media file of a clip in a package.
inline fs::path media_of(const fs::path& package, const Application::uuid& clip, const std::string& suffix)
{
    return package / (suffix == ".mid" ? "midi" : "audio") / (qv::guid::toString(clip) + suffix);
}

/// Makes a named pipe, failing the test when it cannot.
inline void make_pipe(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
}

/// While it lives, watches for work that waits on a named pipe below a
/// folder: after five seconds it writes an end into every pipe there (and
/// in linked folders), so that a reader stuck on one goes on, and says so.
class pipe_watch
{
public:
    explicit pipe_watch(fs::path folder)
        : watcher_([this, folder = std::move(folder)] {
              const auto start = std::chrono::steady_clock::now();
              while (!done_)
              {
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  if (std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
                      continue;
                  boost::system::error_code error;
                  for (fs::recursive_directory_iterator entry(folder, fs::directory_options::follow_directory_symlink,
                                                              error),
                       end;
                       !error && entry != end; entry.increment(error))
                      if (entry->status().type() == fs::fifo_file)
                          if (const int fd = ::open(entry->path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                          {
                              hung_ = true; // a reader waits on it
                              ::close(fd);
                          }
              }
          })
    {
    }
    ~pipe_watch()
    {
        done_ = true;
        watcher_.join();
    }
    /// Whether anything waited on a pipe so far.
    bool hung() const { return hung_; }

private:
    std::atomic<bool> done_ { false }, hung_ { false };
    std::thread watcher_;
};

/// An offline engine, the application object as the songs' parent, and a song on them.
class song_files : public testing::Test
{
protected:
    song_files() { song = new_song(); }
    ~song_files() override
    {
        song.reset();
        Application::Application::destroy();
    }

    static Application::Application& app() { return Application::Application::get(); }

    std::unique_ptr<Application::Document> new_song()
    {
        return std::make_unique<Application::Document>(Application::Object::genRandomId(), "New Song", &app(),
                                                       engine.context, engine.patchbay);
    }

    /// Opens the package as the open command does.
    std::unique_ptr<Application::Document> open(const fs::path& folder)
    {
        return std::make_unique<Application::Document>(app(), engine.context, engine.patchbay, folder);
    }

    std::shared_ptr<Audio::Clip> audio_take(int frames) { return vyr::test::audio_take(*song, frames); }
    std::shared_ptr<Midi::Clip> midi_take() { return vyr::test::midi_take(*song, 1, 0.5, 0.0, 1.0); }

    /// Fills the song: "Vocals" (audio, a take and a reference take), "Cues"
    /// (command), "Arp" (MIDI, a take); Vocals to the master, Arp to Vocals.
    void fill_song()
    {
        auto& vocals = song->create_track(Audio::Track::audio);
        vocals.setName("Vocals");
        auto verse = add_loop(vocals, 0, 4, "Verse");
        verse->performance(audio_take(6000));
        verse->panic_take(audio_take(500));
        auto& cues = song->create_track(Audio::Track::command);
        cues.setName("Cues");
        auto& arp = song->create_track(Audio::Track::midi);
        arp.setName("Arp");
        add_loop(arp, 0, 2, "Riff")->performance(midi_take());
        song->mixer->connect(vocals.channel()->audioOutputs.at(0), engine.patchbay.master(), {}, {});
        song->mixer->connect(arp.channel()->midiOutputs.at(0), vocals.channel()->midiInputs.at(0), {}, {});
        song->endBeats = 64.0;
        song->numerator = 3;
    }

    /// A saved package and its project file's XML, for a test to edit.
    struct saved_project
    {
        fs::path folder;
        fs::path file;
        std::unique_ptr<juce::XmlElement> root;
    };

    /// Saves the song as the new package `name`, lets it go and reads back its project file.
    saved_project save_for_editing(const std::string& name)
    {
        saved_project saved { package(name), {}, nullptr };
        song->saveAs(name, saved.folder);
        song.reset();
        saved.file = Application::song_package::project_file(saved.folder);
        saved.root = juce::parseXML(juce::File(saved.file.string()));
        return saved;
    }

    /// A package folder that does not exist yet.
    static fs::path package(const std::string& name) { return fresh_folder("songs") / (name + ".vyr"); }

    offline_engine_root engine;
    std::unique_ptr<Application::Document> song;
};

/// Runs as a user other than root while it lives, so that permissions hold
/// for the test; the sandbox's folders leading to `folder` are opened for
/// reading and passing.
class unprivileged
{
public:
    explicit unprivileged(const fs::path& folder)
    {
        if (::geteuid() != 0)
            return;
        const auto top = sandbox();
        for (auto at = folder; !at.empty() && at != top.parent_path(); at = at.parent_path())
            ::chmod(at.c_str(), static_cast<mode_t>(fs::status(at).permissions() & 07777) | 0055);
        dropped_ = ::seteuid(65534) == 0;
    }
    ~unprivileged()
    {
        if (dropped_)
            (void)::seteuid(0);
    }

private:
    bool dropped_ = false;
};

} // namespace vyr::test
