#include "application/song_package.h"

#include "model/atomic_file.h"

#include <boost/filesystem/operations.hpp>
#include <juce_core/juce_core.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace Application::song_package {

fs::path project_file(const fs::path& folder)
{
    return folder / (folder.stem().string() + " project.vyr");
}

fs::path legacy_project_file(const fs::path& folder)
{
    return folder / "project.xml";
}

fs::path autosave_file(const fs::path& folder)
{
    return folder / "autosave.xml";
}

fs::path backup_file(const fs::path& folder, int n)
{
    return folder / ("autosave.xml." + std::to_string(n));
}

bool entry_exists(const fs::path& path)
{
    boost::system::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

void write_xml(const juce::XmlElement& element, const fs::path& file)
{
    Utility::write_file_atomically(file, [&](juce::OutputStream& stream) {
        juce::XmlElement::TextFormat format;
        format.dtd = {};
        element.writeTo(stream, format);
    });
}

std::vector<std::uint8_t> read_bytes(const fs::path& file)
{
    // A folder opens as a stream that reads as empty: it must not pass for an empty file.
    if (!fs::is_regular_file(file))
        throw std::runtime_error("Unable to read " + file.string() + ": it is not a file");
    std::ifstream in(file.string(), std::ios::binary);
    if (!in)
        throw std::runtime_error("Unable to read " + file.string());
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("Unable to read " + file.string());
    return bytes;
}

void copy_over(const fs::path& from, const fs::path& to)
{
    Utility::write_file_atomically(to, read_bytes(from));
}

void rotate_backups(const fs::path& folder)
{
    // Opening a song autosaves it unchanged; rotating such a copy in would push a
    // real backup out at every open and close, ten of which flush them all.
    const auto autosave = autosave_file(folder);
    const auto newest = backup_file(folder, 1);
    if (entry_exists(autosave) && entry_exists(newest) && read_bytes(autosave) == read_bytes(newest))
        return;
    const auto oldest = backup_file(folder, backupCount);
    if (entry_exists(oldest))
        fs::remove(oldest);
    for (int n = backupCount; n >= 2; --n)
        if (const auto newer = backup_file(folder, n - 1); entry_exists(newer))
            copy_over(newer, backup_file(folder, n));
    if (entry_exists(autosave))
        copy_over(autosave, newest);
}

} // namespace Application::song_package
