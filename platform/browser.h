#pragma once
#include <functional>
#include <string>

namespace qv {

/// Why no handler opened a URL, as the desktop says it.
using browser_failure = std::function<void(const std::string& reason)>;

/// Opens the URL with the desktop's default handler, on the main thread, without waiting.
/// When none opens it (no browser registered), `failed` runs on the main thread
/// with the desktop's reason, or a line goes to stderr when `failed` is empty.
void launch_browser(const std::string& url, browser_failure failed = {});

/// Replaces what launch_browser does, for tests: the launcher returns whether
/// the URL opened. An empty function brings the desktop's handler back. Main thread.
void replace_browser_launcher(std::function<bool(const std::string&)> launcher);

} // namespace qv
