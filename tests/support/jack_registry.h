#pragma once
// JACK keeps the servers of a machine in a shared registry of eight places and
// frees a place only when a server of the same name starts again. A test server
// that is killed (its test crashed or timed out) keeps its place for good, and
// after eight such deaths no server starts at all ("Too many servers already
// active"). Every test server has a name of its own, so tests free the places
// of dead servers themselves before they start one.

namespace vyr::test {

/// Frees the registry places of servers whose process is gone, under JACK's
/// own registry lock; live servers are left alone. Returns how many it freed,
/// 0 when there is no registry or it is not laid out as expected.
int reclaim_dead_jack_servers(const char* registry = "/jack-shm-registry");

} // namespace vyr::test
