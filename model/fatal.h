#pragma once
// Ends the process on a programming error that no input can cause
// (an enumeration value that cannot exist).

namespace Utility {

[[noreturn]] void fatal(const char* what);

} // namespace Utility
