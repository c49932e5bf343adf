#include "audio/transport_processor.h"

#include "application/application.h"
#include "application/document.h"
#include "audio/transport.h"
#include "audio/transport_parameters.h"
#include "audio/transport_surface.h"
#include "audio/visual_metronome_flash.h"
#include "base/dispatch.h"
#include "model/realtime_thread.h"
#include "ui_toolkit/color.h"
#include "ui_toolkit/stage.h"

#include <cmath>

namespace Audio {

namespace {

/// Starts the flash on the stage of the application the song belongs to,
/// found by walking up the song's parents. A song outside the application
/// (an offline render) or an application without its window yet leaves the
/// beat in VisualMetronomeFlash. Audio thread: the stage only sets a flag.
void flashOnTheBeat(const Application::Document* song) noexcept
{
    for (const Application::Object* at = song; at != nullptr; at = at->parent())
    {
        if (at->type() != Application::ObjectType::application)
            continue;
        auto* application = dynamic_cast<Application::Application*>(const_cast<Application::Object*>(at));
        kiv::stage* stage = application != nullptr ? application->stage() : nullptr;
        if (stage == nullptr)
            break;
        stage->visual_metronome({}, kiv::colors::vantor_blue);
        return;
    }
    VisualMetronomeFlash::raise();
}

} // namespace

TransportProcessor::TransportProcessor(Transport& transport)
    : BuiltinProcessor(description, 0), transport_(&transport)
{
    addHostedParameter(std::make_unique<TempoParam>(*this));
    addHostedParameter(std::make_unique<PanicParam>(*this));
    addHostedParameter(std::make_unique<PositionParam>(*this));
    addHostedParameter(std::make_unique<PlayParam>(*this));
    addHostedParameter(std::make_unique<RecordParam>(*this));
    addHostedParameter(std::make_unique<TimeSignatureParam>(*this));
    addHostedParameter(std::make_unique<VisualMetronomeParam>(*this));
}

namespace {

void show(TransportSurface& surface, TransportProcessor::SurfaceChange change, double value)
{
    using Change = TransportProcessor::SurfaceChange;
    switch (change)
    {
    case Change::play: surface.show_play(value != 0.0); break;
    case Change::record: surface.show_record(value != 0.0); break;
    case Change::visualMetronome: surface.show_visual_metronome(value != 0.0); break;
    case Change::timeSignature:
    {
        const auto packed = static_cast<int>(value);
        surface.show_time_signature(packed / 256, packed % 256);
        break;
    }
    case Change::caret: surface.move_caret(value); break;
    }
}

} // namespace

void TransportProcessor::show_on_surface(SurfaceChange change, double value) const
{
    std::weak_ptr<SurfaceLink> link = surfaceLink_;
    if (!Utility::isRealtimeThread())
    {
        ns::async_queue(ns::main_queue(), [link, change, value] {
            if (const auto held = link.lock(); held != nullptr && held->surface != nullptr)
                show(*held->surface, change, value);
        });
        return;
    }
    // audio thread: a task already on its way shows this value too.
    const auto index = static_cast<std::size_t>(change);
    surfaceLink_->latest[index].store(value);
    if (surfaceLink_->posted[index].exchange(true))
        return;
    ns::async_queue(ns::main_queue(), [link, change, index] {
        const auto held = link.lock();
        if (held == nullptr)
            return;
        held->posted[index].store(false);
        if (held->surface != nullptr)
            show(*held->surface, change, held->latest[index].load());
    });
}

void TransportProcessor::fillInPluginDescription(juce::PluginDescription& filled) const
{
    BuiltinProcessor::fillInPluginDescription(filled);
    filled.isInstrument = false;
}

// audio thread
void TransportProcessor::processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    const Transport* t = transport_.load();
    if (t != nullptr && t->visualMetronome.load())
    {
        auto* head = getPlayHead();
        if (head == nullptr)
            return;
        const auto position = head->getPosition();
        if (!position || !(position->getIsPlaying() || position->getIsRecording()))
            return;
        const auto signature = position->getTimeSignature();
        const double f = signature && signature->denominator == 8 ? 2.0 : 1.0;
        const double k = position->getBpm().orFallback(120.0) / 60.0 / Transport::defSampleRate.load();
        const auto samples = static_cast<double>(position->getTimeInSamples().orFallback(0));
        const double s = samples * k;
        const double g = std::ceil(s * f) / f;
        if (s <= g && g < (samples + audio.getNumSamples()) * k)
            flashOnTheBeat(t->song());
    }
    if (!audio.hasBeenCleared())
        audio.clear();
    midi.clear();
}

} // namespace Audio
