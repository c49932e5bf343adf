#pragma once
// The audio thread must never wait on the disk. A page of code or data that
// the system drops from memory because it looked unused for a while (a
// memory-saving daemon does so every few seconds on some machines) is read
// back in the moment the audio thread touches it again, and the block is
// late. Locking the process's pages as they are touched keeps them; pages
// never touched stay out. The resident size grows by what the system would
// otherwise have dropped (about 90 MiB of a 32-track song's 600).
namespace platform {

/// Locks every page of the process once it is touched, now and from here
/// on. Only where the system allows it without bound (the capability to
/// lock memory, or no limit on locked memory): under a limit, a later
/// allocation past it would fail. Returns whether the pages are locked.
bool keep_touched_pages_resident();

} // namespace platform
