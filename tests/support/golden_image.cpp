#include "tests/support/golden_image.h"

#include "tests/support/environment.h"
#include "ui_toolkit/png_image.h"

#include <boost/filesystem/operations.hpp>
#include <boost/gil.hpp>

#include <cstdlib>

namespace vyr::test {

testing::AssertionResult matches_golden(const std::string& name, const std::vector<std::uint8_t>& pixels, int width,
                                        int height)
{
    if (pixels.size() != std::size_t(width) * std::size_t(height) * 4)
        return testing::AssertionFailure() << name << ": the frame holds " << pixels.size() << " bytes, not "
                                           << width << " x " << height << " pixels";
    const auto file = fixture("render/" + name + ".png");
    const auto view = boost::gil::interleaved_view(
        width, height, reinterpret_cast<const boost::gil::rgba8_pixel_t*>(pixels.data()), std::ptrdiff_t(width) * 4);
    if (const char* update = std::getenv("VYR_UPDATE_GOLDEN"); update != nullptr && *update == '1')
    {
        boost::filesystem::create_directories(file.parent_path());
        kiv::write_png(file, view);
    }
    if (!boost::filesystem::exists(file))
        return testing::AssertionFailure() << "no golden image " << file << " (VYR_UPDATE_GOLDEN=1 records it)";
    const auto golden = kiv::read_rgba8_png(file);
    if (golden.width() != width || golden.height() != height)
        return testing::AssertionFailure() << name << ": the golden image is " << golden.width() << " x "
                                           << golden.height() << ", the frame " << width << " x " << height;
    int differing = 0;
    const auto g = boost::gil::const_view(golden);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += g(x, y) != view(x, y) ? 1 : 0;
    if (differing == 0)
        return testing::AssertionSuccess();
    const auto actual = boost::filesystem::current_path() / (name + ".actual.png");
    kiv::write_png(actual, view);
    return testing::AssertionFailure() << name << " differs from its golden image in " << differing
                                       << " pixels; the frame is in " << actual;
}

} // namespace vyr::test
