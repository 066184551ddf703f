// A private temporary folder for one benchmark run, whose engine.ini the
// engine reads as its configuration. At the end the data session is shut down
// (closing every database in the folder) and the folder is removed. Held in a
// function-local static, it must be made after the session's own static so
// that it is destroyed before it: the constructor makes sure of that.
#pragma once

#include <string>

#include "TempAlias.h"
#include "data/Session.h"

class BenchFolder {
 public:
  explicit BenchFolder(const std::string& name) : alias_(name) { data::Session::Instance(); }
  ~BenchFolder() { data::Session::Instance().Shutdown(); }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::string& path() const { return alias_.folder(); }
  const std::string& config() const { return alias_.iniPath(); }

 private:
  testsupport::ScopedAlias alias_;
};
