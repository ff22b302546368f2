// Stub: replaced by the sound sinks.
#include "platform/sound.h"

namespace vemko {
std::unique_ptr<ToneSink> MakeToneSink(const char*) { return std::make_unique<SilentSink>(); }
}  // namespace vemko
