#pragma once

namespace kiv {

enum class orientation : int { horizontal = 0, vertical = 1 };

/// Where a scroll went past a scroll area's content: above its top, a
/// horizontal swipe to the right, below its bottom, a swipe to the left.
enum class direction : int { up = 0, right = 1, down = 2, left = 3 };

} // namespace kiv
