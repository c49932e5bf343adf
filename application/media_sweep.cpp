#include "application/media_sweep.h"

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

std::optional<uuid> media_file_clip(const std::string& fileName)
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
            return qv::guid::fromString(id);
    return std::nullopt;
}

std::vector<fs::path> unused_media(const fs::path& folder, const ClipIds& used)
{
    std::vector<fs::path> unused;
    for (const char* kind : { "midi", "audio" })
    {
        const auto media = folder / kind;
        if (!fs::is_directory(media))
            continue;
        for (const auto& entry : fs::directory_iterator(media))
        {
            if (!fs::is_regular_file(entry.symlink_status()))
                continue;
            const auto clip = media_file_clip(entry.path().filename().string());
            if (clip && used.count(*clip) == 0)
                unused.push_back(entry.path());
        }
    }
    return unused;
}

} // namespace Application
