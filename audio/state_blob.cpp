#include "audio/state_blob.h"

#include "model/exceptions.h"

#include <cstring>

namespace Audio {

namespace {

constexpr const char* alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

} // namespace

std::string encode_state(const juce::MemoryBlock& state)
{
    return state.toBase64Encoding().toStdString();
}

std::optional<juce::MemoryBlock> decode_state(const std::string& text)
{
    const auto dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 18)
        return std::nullopt;
    unsigned long long count = 0;
    for (std::size_t i = 0; i < dot; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        count = count * 10 + static_cast<unsigned long long>(text[i] - '0');
    }
    const std::size_t characters = text.size() - dot - 1;
    for (std::size_t i = dot + 1; i < text.size(); ++i)
        if (text[i] == '\0' || std::strchr(alphabet, text[i]) == nullptr)
            return std::nullopt;
    if (count > (characters * 6 + 7) / 8)
        return std::nullopt;
    juce::MemoryBlock state;
    if (!state.fromBase64Encoding(juce::String(text)))
        return std::nullopt;
    return state;
}

void restore_state(juce::AudioProcessor& processor, const std::string& text)
{
    if (text.empty())
        return;
    const auto state = decode_state(text);
    if (!state)
        throw Exception("Unable to load state");
    processor.setStateInformation(state->getData(), static_cast<int>(state->getSize()));
}

} // namespace Audio
