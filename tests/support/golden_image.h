#pragma once
// Frames compared with golden images in tests/fixtures/render/: after an
// intended change of the drawing, VYR_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vyr::test {

/// Compares a frame (RGBA, rows top to bottom) with the golden image
/// `render/<name>.png`. A frame that differs is written beside the test
/// program as `<name>.actual.png`, to look at.
testing::AssertionResult matches_golden(const std::string& name, const std::vector<std::uint8_t>& pixels, int width,
                                        int height);

} // namespace vyr::test
