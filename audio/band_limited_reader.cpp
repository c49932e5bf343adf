#include "audio/band_limited_reader.h"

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

BandLimitedReader::BandLimitedReader(int maxFrames, double fastest, Source source)
    : fastest_(fastest), reach_(static_cast<int>(std::ceil(crossings * fastest))), source_(std::move(source)),
      input_(2, capacity_(maxFrames))
{
    reset();
}

int BandLimitedReader::capacity_(int maxFrames) const noexcept
{
    return 2 * reach_ + static_cast<int>(std::ceil(maxFrames * fastest_)) + 8;
}

void BandLimitedReader::resize(int maxFrames)
{
    input_.setSize(2, std::max(capacity_(maxFrames), input_.getNumSamples()));
    reset();
}

// audio thread
void BandLimitedReader::reset(const juce::AudioBuffer<float>* before, int beforeFrames) noexcept
{
    input_.clear();
    const int kept = before != nullptr ? std::min(beforeFrames, reach_) : 0;
    for (int c = 0; c < 2 && kept > 0; ++c)
        input_.copyFrom(c, reach_ - kept, *before, c, beforeFrames - kept, kept);
    filled_ = reach_;
    read_ = reach_;
}

// audio thread
void BandLimitedReader::process(juce::AudioBuffer<float>& out, int start, int n, double speed)
{
    if (n <= 0)
        return;
    speed = std::clamp(speed, 1e-3, fastest_);
    compact_();
    if (const int wanted = framesWanted(n, speed); wanted > 0)
    {
        source_(input_, filled_, wanted);
        filled_ += wanted;
    }
    if (speed == 1.0 && read_ == std::floor(read_))
    {
        for (int c = 0; c < 2; ++c)
            out.copyFrom(c, start, input_, c, static_cast<int>(read_), n);
        read_ += n;
        return;
    }
    // Reading faster than one frame per frame, the band narrows by as much.
    const double cutoff = std::min(1.0, 1.0 / speed);
    float* left = out.getWritePointer(0, start);
    float* right = out.getWritePointer(1, start);
    double at = read_;
    for (int i = 0; i < n; ++i, at += speed)
        frame_(at, cutoff, left[i], right[i]);
    read_ += n * speed;
}

int BandLimitedReader::framesWanted(int n, double speed) const noexcept
{
    speed = std::clamp(speed, 1e-3, fastest_);
    return std::max(0, static_cast<int>(std::ceil(read_ + (n - 1) * speed)) + reach_ + 1 - filled_);
}

// audio thread
void BandLimitedReader::frame_(double at, double cutoff, float& left, float& right) const noexcept
{
    const float* x0 = input_.getReadPointer(0);
    const float* x1 = input_.getReadPointer(1);
    const double span = crossings / cutoff;
    const int first = std::max(0, static_cast<int>(std::ceil(at - span)));
    const int last = std::min(filled_ - 1, static_cast<int>(std::floor(at + span)));
    double sum0 = 0.0, sum1 = 0.0, weights = 0.0;
    for (int k = first; k <= last; ++k)
    {
        const double w = kernelAt((at - k) * cutoff);
        sum0 += w * x0[k];
        sum1 += w * x1[k];
        weights += w;
    }
    // Weights that sum to one keep a steady level exactly where it was.
    left = weights != 0.0 ? static_cast<float>(sum0 / weights) : 0.0f;
    right = weights != 0.0 ? static_cast<float>(sum1 / weights) : 0.0f;
}

// audio thread
void BandLimitedReader::compact_() noexcept
{
    const int drop = static_cast<int>(std::floor(read_)) - reach_ - 1;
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
