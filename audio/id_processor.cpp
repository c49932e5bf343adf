#include "audio/id_processor.h"

namespace Audio {

IdProcessor::IdProcessor() : BuiltinProcessor(description, 0) {}

} // namespace Audio
