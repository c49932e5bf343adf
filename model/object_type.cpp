#include "model/object_type.h"

namespace Application::ObjectType {

const char* elementName(int type) noexcept
{
    static constexpr const char* names[] = {
        "cable", "terminal", "insert", "channel", "patchbay", "mixer", "track", "array",
        "weakArray", nullptr, "document", "tab", "window", "application", "terminalBay",
        "transport", "loop", "audioFile", "midiFile", "clip", "sequence", "clipRegistry",
    };
    if (type < 0 || type >= static_cast<int>(sizeof(names) / sizeof(names[0])))
        return nullptr;
    return names[type];
}

} // namespace Application::ObjectType
