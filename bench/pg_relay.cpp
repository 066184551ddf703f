// A relay that adds a fixed delay each way between a client and a
// PostgreSQL server on 127.0.0.1, and reports each connection's round trips.
//
//   pg_relay UPSTREAM_PORT ONE_WAY_MS     (prints the port it listens on)
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "relay/DelayRelay.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s UPSTREAM_PORT ONE_WAY_MS\n", argv[0]);
    return 2;
  }
  // Blocked before the relay's threads start, so that only sigwait sees them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  DelayRelay relay("127.0.0.1", std::atoi(argv[1]), std::chrono::milliseconds(std::atoi(argv[2])));
  relay.onConnectionClosed([](std::uint64_t trips) {
    std::printf("connection closed after %llu round trips\n", static_cast<unsigned long long>(trips));
    std::fflush(stdout);
  });
  std::printf("listening on 127.0.0.1:%d\n", relay.port());
  std::fflush(stdout);
  int received = 0;
  sigwait(&signals, &received);
  return 0;
}
