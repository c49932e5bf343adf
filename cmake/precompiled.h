// Headers nearly every translation unit needs; compiled once per build.
#pragma once
#include <juce_audio_utils/juce_audio_utils.h>

#include <boost/signals2.hpp>
#include <boost/uuid/uuid.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>
