#pragma once

namespace kiv {

enum class orientation : int { horizontal = 0, vertical = 1 };

} // namespace kiv
