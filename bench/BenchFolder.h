// A private temporary folder for one benchmark run, whose engine.ini the
// data session's engine reads as its configuration (counting its round trips
// in `roundTrips` when given). At the end the data session is shut down
// (closing every database in the folder) and the folder is removed. Held in a
// function-local static, it must be made after the session's own static so
// that it is destroyed before it: the constructor makes sure of that.
#pragma once

#include <memory>
#include <string>

#include "TempAlias.h"
#include "data/session/Session.h"

class BenchFolder {
 public:
  explicit BenchFolder(const std::string& name, std::shared_ptr<engine::RoundTripCounter> roundTrips = nullptr)
      : alias_(name) {
    engine::EngineOptions options = alias_.options();
    options.roundTrips = std::move(roundTrips);
    data::Session::Instance().SetEngineFactory(data::ProgramEngine(options));
  }
  ~BenchFolder() { data::Session::Instance().Shutdown(); }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::string& path() const { return alias_.folder(); }
  const std::string& config() const { return alias_.iniPath(); }
  // Options of an engine linked into the benchmark that reads the folder's configuration.
  engine::EngineOptions options() const { return alias_.options(); }

 private:
  testsupport::ScopedAlias alias_;
};
