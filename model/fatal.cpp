#include "model/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace Utility {

void fatal(const char* what)
{
    std::fprintf(stderr, "fatal: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

} // namespace Utility
