#include "application/engine_detachment.h"

#include "audio/context.h"

#include <atomic>

namespace Application {

namespace {

std::atomic<int> detachments { 0 };

} // namespace

engine_detachment::engine_detachment(Audio::Context& engine) : engine_(engine)
{
    // Once removeAudioCallback returns, no block runs and none starts.
    engine_.deviceManager.removeAudioCallback(&engine_.sequencer);
    detachments.fetch_add(1);
    engine_.sequencer.setProcessor(nullptr);
    engine_.graph.suspendProcessing(true);
}

engine_detachment::~engine_detachment()
{
    engine_.graph.suspendProcessing(false);
    engine_.sequencer.setProcessor(&engine_.graph);
    detachments.fetch_sub(1);
    engine_.deviceManager.addAudioCallback(&engine_.sequencer);
}

bool engine_detachment::active() noexcept
{
    return detachments.load() > 0;
}

} // namespace Application
