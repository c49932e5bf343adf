#pragma once
#include <string>

namespace qv {

/// Opens the URL with the desktop's default handler, on the main thread, without waiting.
/// Nothing is reported when no handler opens it.
void launch_browser(const std::string& url);

} // namespace qv
