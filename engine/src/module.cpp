// The run-time loaded engine library. All code lives in the core, which is
// linked in whole; this unit only makes sure the exported functions are kept.
#include "engine/api.h"
#include "engine/roundtrips.h"

namespace {
[[maybe_unused]] auto* const kEntry = &events_engine_start;
[[maybe_unused]] auto* const kRoundTrips = &events_engine_round_trips;
}
