#pragma once
// The integer kind of a persistent object, which also names its XML element.

namespace Application::ObjectType {

enum : int {
    cable = 0,
    terminal = 1,
    insert = 2,
    channel = 3,
    patchbay = 4,
    mixer = 5,
    track = 6,
    array = 7,
    weakArray = 8,
    // 9 is unassigned and has no element name.
    document = 10,
    tab = 11,
    window = 12,
    application = 13,
    terminalBay = 14,
    transport = 15,
    loop = 16,
    audioFile = 17,
    midiFile = 18,
    clip = 19,
    sequence = 20,
    clipRegistry = 21,
};

/// The element name of an object type, or null for a value that has none.
const char* elementName(int type) noexcept;

} // namespace Application::ObjectType
