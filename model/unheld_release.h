#pragma once
// Model objects that leave a song while the audio thread may still hold them
// (a region taken off its lane, a take gone from a loop's history): they are
// kept until nothing else holds them and released then, on the main thread,
// so that the audio thread never drops the last reference to one and never
// frees its memory or takes the object registry's lock to unregister it.
#include <memory>

namespace Utility {

/// Any thread but the audio thread, once the object has left the model (no
/// thread can reach it there any more): releases it now when nothing else
/// holds it, else keeps it until release_unheld finds it unheld.
void release_when_unheld(std::shared_ptr<const void> object);

/// Main thread, now and then: releases what release_when_unheld kept and
/// nothing else holds any more.
void release_unheld();

/// How many objects are kept; for tests.
std::size_t kept_until_unheld();

} // namespace Utility
