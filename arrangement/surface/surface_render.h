#pragma once
// Merging render passes of like kind, so that many nodes draw in few passes:
// an op pass joins the first pass of its kind, a triangle batch the first
// that still has room, and markers (clips, waveform uploads) never merge.
// Ops join only a pass that is drawn under the same clip as they are, and
// waveform ops only one drawn after the last texture upload, so merging
// never changes what a pass draws. Main thread (the frame arena is not shared).
#include "ui_toolkit/render_pass.h"

#include <cstddef>

namespace kiv { class node; }

namespace event_surface {

/// A merged triangle batch holds at most this many vertices, and fewer indices than the next.
inline constexpr std::size_t max_batch_vertices = 349524;
inline constexpr std::size_t max_batch_indices = 0x100000;

/// Adds one pass to `into` by the merge rule.
void merge_pass(kiv::render::pass_list& into, kiv::render::pass_t&& pass);
/// Adds every pass of `passes`, in order.
void merge_passes(kiv::render::pass_list& into, kiv::render::pass_list&& passes);
/// Adds the node's own passes (its look, not its children's) from the frame
/// arena, leaving out what draws nothing: ops in a colour of alpha 0 and empty passes.
void merge_own_passes(kiv::render::pass_list& into, const kiv::node& node, kiv::dyn_arena& arena);

} // namespace event_surface
