#pragma once
// The text of the flash message that follows a plug-in scan.
#include <string>

namespace Application {

/// "Please wait, scanning plugins... 46% - <name>" for a fraction of 0.456.
std::string scan_progress_text(double fraction, const std::string& name);

} // namespace Application
