// A VST2 plug-in that takes its host down as soon as it is loaded, as a badly
// broken plug-in would, so that the scan's crash bookkeeping can be tested.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void* VSTPluginMain(void*)
{
    std::abort();
}
