#include "ui_toolkit/font_database.h"

#include "ui_toolkit/resource_error.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

static_assert(std::endian::native == std::endian::little, "the font database is read as little-endian memory");

namespace kiv::font {
namespace {

class reader
{
public:
    reader(const std::string& bytes, const std::string& source) : bytes_(bytes), source_(source) {}

    template <class T>
    T value(const char* what)
    {
        T v;
        take(&v, sizeof v, what);
        return v;
    }

    /// A count of elements of `element_size` bytes each that must fit in the rest of the file.
    std::uint64_t count(std::size_t element_size, const char* what)
    {
        const auto n = value<std::uint64_t>(what);
        if (element_size != 0 && n > remaining() / element_size)
            fail("truncated or damaged: " + std::string(what) + " count " + std::to_string(n) + " exceeds the rest of the file");
        return n;
    }

    std::string string(const char* what)
    {
        const auto n = count(1, what);
        std::string s(std::size_t(n), '\0');
        take(s.data(), s.size(), what);
        return s;
    }

    void take(void* out, std::size_t n, const char* what)
    {
        if (remaining() < n)
            fail(std::string("truncated in ") + what + ": " + std::to_string(n) + " bytes asked, "
                 + std::to_string(remaining()) + " left");
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
    }

    std::size_t remaining() const noexcept { return bytes_.size() - at_; }

    [[noreturn]] void fail(const std::string& why) const
    {
        throw resource_error("font database " + source_ + ": " + why + " (at byte " + std::to_string(at_) + ")");
    }

private:
    const std::string& bytes_;
    const std::string& source_;
    std::size_t at_ = 0;
};

// Smallest encodings, for bounding the counts.
constexpr std::size_t kerning_bytes = 4 + 8;
constexpr std::size_t glyph_min_bytes = 4 + 9 * 8 + 8;
constexpr std::size_t font_min_bytes = 8 + 8 + 4 + 4 * 8 + 4 + 2 * 8 + 3 * 8 + 2 * 8 + 8 + 8;

glyph_t read_glyph(reader& in)
{
    glyph_t g;
    g.reserved = in.value<std::uint32_t>("glyph");
    double* fields[] = {&g.left, &g.top, &g.width, &g.height, &g.advance,
                        &g.atlas_x0, &g.atlas_y0, &g.atlas_x1, &g.atlas_y1};
    for (double* f : fields)
        *f = in.value<double>("glyph");
    g.kerning.resize(std::size_t(in.count(kerning_bytes, "kerning")));
    for (auto& k : g.kerning)
    {
        k.right = in.value<std::int32_t>("kerning");
        k.amount = in.value<double>("kerning");
    }
    return g;
}

font_descr_t read_font(reader& in)
{
    font_descr_t f;
    f.family = in.string("family name");
    f.style = in.string("style name");
    f.reserved_a = in.value<std::uint32_t>("font metrics");
    for (double& d : f.reserved_b)
        d = in.value<double>("font metrics");
    f.reserved_c = in.value<std::uint32_t>("font metrics");
    f.ascender = in.value<double>("font metrics");
    f.descender = in.value<double>("font metrics");
    for (double& d : f.reserved_d)
        d = in.value<double>("font metrics");
    f.padding_x = in.value<double>("font metrics");
    f.padding_y = in.value<double>("font metrics");
    f.code_points.resize(std::size_t(in.count(4, "code point")));
    in.take(f.code_points.data(), f.code_points.size() * 4, "code points");
    if (!std::is_sorted(f.code_points.begin(), f.code_points.end())
        || std::adjacent_find(f.code_points.begin(), f.code_points.end()) != f.code_points.end())
        in.fail("the code points of " + f.family + " " + f.style + " are not strictly ascending");
    const auto glyph_count = in.count(glyph_min_bytes, "glyph");
    if (glyph_count != f.code_points.size())
        in.fail(f.family + " " + f.style + " has " + std::to_string(glyph_count) + " glyphs for "
                + std::to_string(f.code_points.size()) + " code points");
    f.glyphs.reserve(std::size_t(glyph_count));
    for (std::uint64_t i = 0; i < glyph_count; ++i)
    {
        f.glyphs.push_back(read_glyph(in));
        for (const auto& k : f.glyphs.back().kerning)
            if (k.right < 0 || std::uint64_t(k.right) >= glyph_count)
                in.fail("kerning of " + f.family + " " + f.style + " names glyph " + std::to_string(k.right)
                        + " of " + std::to_string(glyph_count));
    }
    return f;
}

template <class T>
void put(std::string& out, const T& v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void put_string(std::string& out, const std::string& s)
{
    put(out, std::uint64_t(s.size()));
    out += s;
}

} // namespace

font_pack_t parse_font_pack(const std::string& bytes, const std::string& source_name)
{
    reader in(bytes, source_name);
    font_pack_t pack;
    const auto fonts = in.count(font_min_bytes, "font");
    pack.fonts.reserve(std::size_t(fonts));
    for (std::uint64_t i = 0; i < fonts; ++i)
        pack.fonts.push_back(read_font(in));
    pack.reserved_a = in.value<std::int32_t>("trailer");
    pack.reserved_b = in.value<std::int32_t>("trailer");
    return pack;
}

font_pack_t read_font_pack(const boost::filesystem::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    if (!in)
        throw resource_error("font database " + file.string() + ": cannot be opened");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return parse_font_pack(bytes.str(), file.string());
}

std::string serialize_font_pack(const font_pack_t& pack)
{
    std::string out;
    put(out, std::uint64_t(pack.fonts.size()));
    for (const auto& f : pack.fonts)
    {
        put_string(out, f.family);
        put_string(out, f.style);
        put(out, f.reserved_a);
        for (double d : f.reserved_b)
            put(out, d);
        put(out, f.reserved_c);
        put(out, f.ascender);
        put(out, f.descender);
        for (double d : f.reserved_d)
            put(out, d);
        put(out, f.padding_x);
        put(out, f.padding_y);
        put(out, std::uint64_t(f.code_points.size()));
        for (auto cp : f.code_points)
            put(out, cp);
        put(out, std::uint64_t(f.glyphs.size()));
        for (const auto& g : f.glyphs)
        {
            put(out, g.reserved);
            for (double d : {g.left, g.top, g.width, g.height, g.advance, g.atlas_x0, g.atlas_y0, g.atlas_x1,
                             g.atlas_y1})
                put(out, d);
            put(out, std::uint64_t(g.kerning.size()));
            for (const auto& k : g.kerning)
            {
                put(out, k.right);
                put(out, k.amount);
            }
        }
    }
    put(out, pack.reserved_a);
    put(out, pack.reserved_b);
    return out;
}

} // namespace kiv::font
