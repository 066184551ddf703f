// A network link that drops without a word: every packet to or from one TCP
// port of this machine vanishes (nftables rules on the output hook, which
// loopback traffic passes too); nothing is closed or reset, so each side
// only ever sees the other fall quiet. Needs root and the nft command.
#pragma once

#include <string>

#include "MissingInCi.h"
#include "PgTestServer.h"

namespace pgtest {

class SilentCut {
 public:
  enum class Direction {
    Both,         // nothing gets through
    RepliesOnly,  // what is sent to the port arrives; its answers are lost
  };
  SilentCut(int port, Direction direction = Direction::Both);  // cuts at once
  ~SilentCut();                                                // the link comes back
  SilentCut(const SilentCut&) = delete;
  SilentCut& operator=(const SilentCut&) = delete;

  bool active() const { return active_; }
  const std::string& error() const { return error_; }
  // The link comes back now.
  void restore();

  // Whether cuts can be made here; `why` says what is missing.
  static bool available(std::string& why);

 private:
  std::string table_, error_;
  bool active_ = false;
};

}  // namespace pgtest

// Where a cut cannot be made, the test fails in CI (CI=true) and skips
// elsewhere, saying what is missing.
#define SILENT_CUT_REQUIRED()                                                        \
  do {                                                                               \
    std::string missing_;                                                            \
    if (!::pgtest::SilentCut::available(missing_)) {                                 \
      SKIP_OR_FAIL_IN_CI("cannot cut the network here (nft as root): " << missing_); \
    }                                                                                \
  } while (false)
