// The run-time loaded engine library. All code lives in the core, which is
// linked in whole; this unit only makes sure the exported function is kept.
#include "engine/api.h"

namespace {
[[maybe_unused]] auto* const kEntry = &events_engine_start;
}
