#include "audio/transposer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Audio {

namespace {

/// Zero crossings of the kernel on either side of its centre, at full band.
constexpr int crossings = 8;
/// Table entries per unit of the kernel's argument.
constexpr int resolution = 256;
constexpr int tableSize = crossings * resolution + 2;

/// The zeroth-order modified Bessel function, for the Kaiser window.
double bessel0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 32; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

/// sinc(x) under a Kaiser window over [0, crossings], tabulated once when the program starts.
std::array<float, tableSize> makeKernel()
{
    constexpr double beta = 8.0;
    std::array<float, tableSize> table {};
    for (int i = 0; i < tableSize; ++i)
    {
        const double x = static_cast<double>(i) / resolution;
        const double r = std::min(x / crossings, 1.0);
        const double sinc = x == 0.0 ? 1.0 : std::sin(juce::MathConstants<double>::pi * x) / (juce::MathConstants<double>::pi * x);
        table[static_cast<std::size_t>(i)] = static_cast<float>(sinc * bessel0(beta * std::sqrt(1.0 - r * r)) / bessel0(beta));
    }
    table[tableSize - 1] = table[tableSize - 2] = 0.0f;
    return table;
}

const std::array<float, tableSize> kernel = makeKernel();

float kernelAt(double x) noexcept
{
    const double at = std::abs(x) * resolution;
    const auto i = static_cast<std::size_t>(at);
    if (i + 1 >= kernel.size())
        return 0.0f;
    const auto frac = static_cast<float>(at - static_cast<double>(i));
    return kernel[i] + frac * (kernel[i + 1] - kernel[i]);
}

} // namespace

namespace {

/// Input frames needed at most for `maxFrames` output frames, with the reach on either side.
int inputFrames(int maxFrames, int reach)
{
    return 2 * reach + static_cast<int>(std::ceil(maxFrames * Transposer::fastest)) + 8;
}

} // namespace

Transposer::Transposer(int maxFrames, Source source) : source_(std::move(source)), input_(2, inputFrames(maxFrames, reach))
{
    reset();
}

void Transposer::resize(int maxFrames)
{
    input_.setSize(2, std::max(inputFrames(maxFrames, reach), input_.getNumSamples()));
    reset();
}

// audio thread
void Transposer::reset(const juce::AudioBuffer<float>* before, int beforeFrames) noexcept
{
    input_.clear();
    const int kept = before != nullptr ? std::min(beforeFrames, reach) : 0;
    for (int c = 0; c < 2 && kept > 0; ++c)
        input_.copyFrom(c, reach - kept, *before, c, beforeFrames - kept, kept);
    filled_ = reach;
    read_ = reach;
}

// audio thread
void Transposer::process(juce::AudioBuffer<float>& out, int n, double speed)
{
    if (n <= 0)
        return;
    speed = std::clamp(speed, 1.0 / fastest, fastest);
    compact_();
    const int needed = static_cast<int>(std::ceil(read_ + (n - 1) * speed)) + reach + 1;
    if (needed > filled_)
    {
        source_(input_, filled_, needed - filled_);
        filled_ = needed;
    }
    if (speed == 1.0 && read_ == std::floor(read_))
    {
        for (int c = 0; c < 2; ++c)
            out.copyFrom(c, 0, input_, c, static_cast<int>(read_), n);
        read_ += n;
        return;
    }
    // Reading faster than one frame per frame, the band narrows by as much.
    const double cutoff = std::min(1.0, 1.0 / speed);
    for (int c = 0; c < 2; ++c)
    {
        float* to = out.getWritePointer(c);
        double at = read_;
        for (int i = 0; i < n; ++i, at += speed)
            to[i] = sample_(c, at, cutoff);
    }
    read_ += n * speed;
}

// audio thread
float Transposer::sample_(int channel, double at, double cutoff) const noexcept
{
    const float* x = input_.getReadPointer(channel);
    const double span = crossings / cutoff;
    const int first = std::max(0, static_cast<int>(std::ceil(at - span)));
    const int last = std::min(filled_ - 1, static_cast<int>(std::floor(at + span)));
    double sum = 0.0, weights = 0.0;
    for (int k = first; k <= last; ++k)
    {
        const double w = kernelAt((at - k) * cutoff);
        sum += w * x[k];
        weights += w;
    }
    // Weights that sum to one keep a steady level exactly where it was.
    return weights != 0.0 ? static_cast<float>(sum / weights) : 0.0f;
}

// audio thread
void Transposer::compact_() noexcept
{
    const int drop = static_cast<int>(std::floor(read_)) - reach - 1;
    if (drop <= 0)
        return;
    const int keep = filled_ - drop;
    for (int c = 0; c < 2; ++c)
    {
        float* samples = input_.getWritePointer(c);
        std::memmove(samples, samples + drop, sizeof(float) * static_cast<std::size_t>(keep));
    }
    filled_ = keep;
    read_ -= drop;
}

} // namespace Audio
