// Everything an engine is told when it starts (EngineOptions).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/values.h"

namespace engine {

// What the kernel reports for the file system of a path: the statfs magic
// number and, for a FUSE mount, the type from the mount table (e.g.
// "fuse.sshfs").
struct FileSystemType {
  long magic = 0;
  std::string mountType;
};

// Counts round trips to database servers (PostgreSQL), the connection
// start-up exchanges included. Benchmarks read it.
using RoundTripCounter = std::atomic<std::uint64_t>;

// Everything an engine is told when it starts; nothing is read from the
// process environment. Copied by the engine.
struct EngineOptions {
  // The configuration file every alias lookup reads. The programs locate it
  // at their start (engine/config_location.h); empty: none, so every lookup
  // fails with kConfigMissing.
  std::string configFile;
  // A wait for a PostgreSQL server ends as lost after this long without a
  // sign of life from it (an alias's longer TCP_USER_TIMEOUT lengthens it).
  std::chrono::milliseconds serverSilenceLimit{8000};
  // Where this engine counts its round trips; one of its own when null.
  // Shared, so that a caller can read it across engines it starts in turn.
  std::shared_ptr<RoundTripCounter> roundTrips;
  // For tests: answers in place of the kernel which file system holds a
  // path (none: it cannot be told). Empty: the kernel is asked.
  std::function<std::optional<FileSystemType>(const std::string& path)> fileSystemProbe;
  // For tests: sees every statement a driver runs, with its values, before
  // it runs (so that a test can ask the database how it runs it).
  std::function<void(const std::string& sql, const std::vector<Value>& params)> statementObserver;
};

}  // namespace engine
