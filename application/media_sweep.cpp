#include "application/media_sweep.h"

#include "model/folder_files.h"
#include "model/guid.h"

#include <boost/filesystem/operations.hpp>

#include <array>
#include <cctype>

namespace fs = boost::filesystem;

namespace Application {

namespace {

constexpr std::size_t idDigits = 32;
constexpr std::array<const char*, 5> mediaSuffixes { ".wav", ".mid", ".thumb", ".minmax.thumb", ".rms.thumb" };

} // namespace

std::optional<uuid> media_file_clip(std::string_view fileName)
{
    if (fileName.size() <= idDigits)
        return std::nullopt;
    const auto id = fileName.substr(0, idDigits);
    for (const char c : id)
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0)
            return std::nullopt;
    const auto suffix = fileName.substr(idDigits);
    for (const char* known : mediaSuffixes)
        if (suffix == known)
            return qv::guid::fromString(std::string(id));
    return std::nullopt;
}

std::vector<fs::path> unused_media(const fs::path& folder, const ClipIds& used)
{
    std::vector<fs::path> unused;
    for (const char* kind : { "midi", "audio" })
    {
        const auto media = folder / kind;
        // A media folder linked in from elsewhere may hold other songs' media too.
        boost::system::error_code statusError;
        if (!fs::is_directory(fs::symlink_status(media, statusError)))
            continue;
        boost::system::error_code error;
        Utility::for_each_regular_file(
            media,
            [&](std::string_view name) {
                if (const auto clip = media_file_clip(name); clip && used.count(*clip) == 0)
                    unused.push_back(media / std::string(name));
            },
            error);
        if (error)
            throw fs::filesystem_error("Unable to list the media of the song", media, error);
    }
    return unused;
}

} // namespace Application
