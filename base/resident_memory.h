#pragma once
// The audio thread must never wait on the disk. A page of code or data that
// the system drops from memory because it looked unused for a while (a
// memory-saving daemon does so every few seconds on some machines) is read
// back in the moment the audio thread touches it again, and the block is
// late. So what the audio thread runs is locked in memory as it is touched:
// the code and constant data of the program and of the libraries the audio
// path calls, the engine's preallocated buffers and the audio threads'
// stacks. The rest (the heap, the graphics driver, a song's passing peaks)
// stays the system's to reclaim: locked pages could never be given back,
// and under memory pressure the kernel would pick the application to end.
// Pages never touched are never made resident.
#include <cstddef>

namespace platform {

/// Main thread: locks, as they are touched, the code and constant data of
/// the program and of the libraries loaded now that the audio path calls
/// (the C and C++ runtimes, the stretcher, the audio servers' clients,
/// plug-ins). Call again once more are loaded (the audio device's library
/// is loaded when the device opens); what is locked already is left.
/// Returns whether the system allowed it.
bool keep_audio_code_resident();

/// Any thread but the audio thread: locks the pages of [begin, begin + size) as they are touched.
bool keep_resident(const void* begin, std::size_t size);

/// Any thread but the audio thread: locks, as they are touched, the stack
/// of the thread whose stack holds `address`.
bool keep_stack_resident(const void* address);

} // namespace platform
