#include "ui_toolkit/sprite_index.h"

#include "ui_toolkit/png_image.h"
#include "ui_toolkit/resource_error.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace kiv {
namespace {

using json = nlohmann::json;

std::int32_t int_at(const json& object, const char* key)
{
    const json& v = object.at(key);
    if (!v.is_number())
        throw std::invalid_argument(std::string("\"") + key + "\" is not a number");
    const double d = std::trunc(v.get<double>());
    if (!(d >= double(std::numeric_limits<std::int32_t>::min()) && d <= double(std::numeric_limits<std::int32_t>::max())))
        throw std::invalid_argument(std::string("\"") + key + "\" is out of range");
    return std::int32_t(d);
}

library::sprite_frame_t frame_of(const json& f)
{
    const json& source = f.at("sourceSize");
    const json& frame = f.at("frame");
    const json& offset = f.at("spriteSourceSize");
    return {int_at(frame, "x"), int_at(frame, "y"), int_at(frame, "w"), int_at(frame, "h"),
            int_at(offset, "x"), int_at(offset, "y"), int_at(source, "w"), int_at(source, "h")};
}

void file_frame(image_library_t& library, const json& f)
{
    const std::string filename = f.at("filename").get<std::string>();
    if (filename.size() < 3)
        throw std::invalid_argument("filename \"" + filename + "\" is too short");
    const std::string name = filename.size() > 6 ? filename.substr(3, filename.size() - 7) : filename.substr(3);
    auto found = library.index_of.find(name);
    if (found == library.index_of.end() || found->second == 0)
    {
        library.entries.push_back(library::entry_t {name, {}, {}, {}});
        found = library.index_of.insert_or_assign(name, std::int32_t(library.entries.size() - 1)).first;
    }
    auto& entry = library.entries[std::size_t(found->second)];
    if (filename.starts_with("1x_"))
    {
        entry.at_1x = frame_of(f);
        entry.size = {entry.at_1x.source_w, entry.at_1x.source_h};
    }
    else if (filename.starts_with("2x_"))
    {
        entry.at_2x = frame_of(f);
        entry.size = {entry.at_2x.source_w / 2, entry.at_2x.source_h / 2};
    }
}

std::string read_text(const boost::filesystem::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    if (!in)
        throw resource_error("sprite index " + file.string() + ": cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

void read_sprite_index(image_library_t& library, const std::string& index_text, const std::string& source_name)
{
    try
    {
        const json index = json::parse(index_text);
        const json& frames = index.at("frames");
        if (!frames.is_array() && !frames.is_object())
            throw std::invalid_argument("\"frames\" is neither an array nor an object");
        for (const auto& f : frames)
            file_frame(library, f);
    }
    catch (const std::exception& e)
    {
        throw resource_error("sprite index " + source_name + ": " + e.what());
    }
}

image_library_t read_image_library(const boost::filesystem::path& index_file,
                                   const boost::filesystem::path& atlas_file)
{
    image_library_t library;
    library.atlas = read_rgba8_png(atlas_file);
    const auto w = std::int32_t(library.atlas.width()), h = std::int32_t(library.atlas.height());
    const library::sprite_frame_t whole {0, 0, w, h, 0, 0, w, h};
    library.entries.push_back({"atlas", {w, h}, whole, whole});
    library.index_of.emplace("atlas", 0);
    read_sprite_index(library, read_text(index_file), index_file.string());
    return library;
}

} // namespace kiv
