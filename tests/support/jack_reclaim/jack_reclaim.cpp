// Frees the JACK registry places of dead test servers; run by the test scripts
// before they start a server of their own.
#include "tests/support/jack_registry.h"

#include <cstdio>

int main()
{
    const int freed = vyr::test::reclaim_dead_jack_servers();
    if (freed > 0)
        std::printf("freed %d JACK registry places of dead servers\n", freed);
    return 0;
}
