/*
 * Cuts a TCP port off by having the nftables firewall drop its packets, so the peers see silence
 * and not a closed connection. The rules live in a table named after the port, and deleting that
 * table undoes them all.
 */
#include "SilentCut.h"

#include <cstdio>
#include <cstdlib>

namespace pgtest {

namespace {

// Runs a command; false with its output in `error` when it fails.
bool run(const std::string& command, std::string& error) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    error = "cannot run: " + command;
    return false;
  }
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  if (pclose(pipe) == 0) return true;
  error = command + ": " + output;
  return false;
}

}  // namespace

bool SilentCut::available(std::string& why) {
  // Listing works without rules; it fails without the command or the right.
  return run("nft list tables", why);
}

SilentCut::SilentCut(int port, Direction direction) : table_("events_cut_" + std::to_string(port)) {
  const std::string p = std::to_string(port);
  // Packets leaving from the port are dropped, which silences the server's replies; Both also
  // drops those sent to it.
  std::string rules = "nft add table inet " + table_ + " && nft add chain inet " + table_ +
                      " out '{ type filter hook output priority 0; }' && nft add rule inet " + table_ +
                      " out tcp sport " + p + " drop";
  if (direction == Direction::Both) rules += " && nft add rule inet " + table_ + " out tcp dport " + p + " drop";
  active_ = run(rules, error_);
  if (!active_) {
    std::string ignored;
    // The chain of commands may have stopped halfway, so the table is removed; `ignored` keeps the
    // first message in error_.
    run("nft delete table inet " + table_, ignored);
  }
}

SilentCut::~SilentCut() { restore(); }

void SilentCut::restore() {
  if (!active_) return;
  // A failed delete leaves active_ set, so a later call tries again.
  active_ = !run("nft delete table inet " + table_, error_);
}

}  // namespace pgtest
