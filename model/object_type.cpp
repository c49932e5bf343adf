#include "model/object_type.h"

#include "model/xml_names.h"

namespace Application::ObjectType {

namespace {

const char* text(const juce::Identifier& name) noexcept
{
    return name.toString().toRawUTF8();
}

} // namespace

const char* elementName(int type) noexcept
{
    namespace names = Utility::xml_names;
    // The kinds a song holds are named by the song's table; the others never
    // reach a project file.
    static const char* const elementNames[] = {
        text(names::cable), text(names::terminal), text(names::insert), text(names::channel),
        "patchbay", text(names::mixer), text(names::track), text(names::array),
        "weakArray", nullptr, text(names::document), "tab",
        "window", "application", text(names::terminalBay), text(names::transport),
        text(names::loop), "audioFile", "midiFile", text(names::clip),
        text(names::sequence), text(names::clipRegistry),
    };
    if (type < 0 || type >= static_cast<int>(sizeof(elementNames) / sizeof(elementNames[0])))
        return nullptr;
    return elementNames[type];
}

} // namespace Application::ObjectType
