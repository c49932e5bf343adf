#pragma once
#include <functional>
#include <string>

namespace qv {

/// Opens the URL with the desktop's default handler, on the main thread, without waiting.
/// Nothing is reported when no handler opens it.
void launch_browser(const std::string& url);

/// Replaces what launch_browser does, for tests; an empty function brings the
/// desktop's handler back. Main thread.
void replace_browser_launcher(std::function<void(const std::string&)> launcher);

} // namespace qv
