// A private folder under /tmp for one benchmark run, whose engine.ini the
// engine reads as its configuration. At the end the data session is shut down
// (closing every database in the folder) and the folder is removed. Held in a
// function-local static, it must be made after the session's own static so
// that it is destroyed before it: the constructor makes sure of that.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "data/Session.h"

class BenchFolder {
 public:
  explicit BenchFolder(const std::string& name) {
    std::string pattern = "/tmp/" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    dir_ = pattern;
    setenv("EVENTS_ENGINE_CONFIG", config().c_str(), 1);
    data::Session::Instance();
  }
  ~BenchFolder() {
    data::Session::Instance().Shutdown();
    std::filesystem::remove_all(dir_);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::string& path() const { return dir_; }
  std::string config() const { return dir_ + "/engine.ini"; }

 private:
  std::string dir_;
};
