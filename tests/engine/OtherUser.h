// Another user's copy of the program on the same database: a child process
// that works on the first row of table "L" (fields ID, NEV) through alias
// TEST, on command.
//   'L' Edit (re-read and lock)   'P' Post (write NEV = "other", unlock)
//   'C' Cancel (unlock)           'R' re-read   'W' write without a lock
// Each command is answered with 'o' (done), 'l' (record locked) or 'f'.
#pragma once

#include <sys/types.h>

#include "EngineFixture.h"
#include "engine/api.h"
#include "engine/linked.h"

namespace enginetest {

class OtherUser {
 public:
  // Another process with an engine started with `options`, connected to
  // alias TEST with `credentials`.
  OtherUser(const engine::EngineOptions& options, const engine::Credentials* credentials);
  ~OtherUser();
  OtherUser(const OtherUser&) = delete;
  OtherUser& operator=(const OtherUser&) = delete;
  char ask(char command);

 private:
  static void serve(const engine::EngineOptions& options, const engine::Credentials* credentials, int in, int out);

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
};

// Table "L" holding the row (1, "mine") that this user and the other user
// work on; this user's cursor on it.
class SharedRowTest : public EngineFixture {
 protected:
  void SetUp() override;

  std::unique_ptr<engine::Table> table_;
  engine::Row row_;
};

}  // namespace enginetest
