// The round-trip counter that the engine library exports beside its entry
// point: the round trips this process has made to database servers
// (PostgreSQL), the connection start-up exchanges included. Benchmarks read it.
#pragma once

#include <cstdint>

extern "C" std::uint64_t events_engine_round_trips();
inline constexpr const char* kEngineRoundTripsSymbol = "events_engine_round_trips";
