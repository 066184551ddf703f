// Waiting for a PostgreSQL server without freezing and without waiting for
// ever. A network link that drops without a word (Wi-Fi gone, a VPN down)
// closes nothing: the server just falls quiet. A wait therefore ends when the
// server has shown no sign of life for a time limit, or when the caller's
// activity hook gives up; either way the socket is shut down, so libpq sees
// the connection as lost and the next request opens a new one.
#pragma once

#include <chrono>
#include <functional>

#include "engine/engine.h"

namespace engine::pg {

// How a request lost its connection.
enum class Loss {
  None,
  ByServer,   // the server ended the session or the socket broke
  BySilence,  // no sign of life from the server within the limit
  ByGiveUp,   // the activity hook gave up the wait
};

// Milliseconds since the server last showed a sign of life on this TCP
// socket: a byte of its answer, or the acknowledgement of our data or of a
// keepalive probe (so a server busy with a long statement stays alive).
// -1 for a socket that is not TCP: a local socket cannot go quiet that way.
long tcpQuietMs(int socket);

// Shuts a socket down in both directions without waiting for anything; when
// it is closed, data still queued for the peer is dropped.
void shutDownSocket(int socket);

// One wait for a socket: the caller polls in short ticks and asks after each.
class ServerWait {
 public:
  ServerWait(int socket, int silenceLimitMs, const std::function<WaitAnswer()>& activity);
  // Waits up to one tick for `events` on the socket, calls the activity hook
  // and tells whether the wait may go on; when not, `loss()` says why and
  // the socket has been shut down.
  bool tick(short events);
  Loss loss() const { return loss_; }
  // How a connection that broke during this wait was lost: a server that had
  // been quiet for a while did not end the session itself (the system gave
  // up on the link).
  Loss brokenConnection() const;

 private:
  int socket_;
  int silenceLimitMs_;
  const std::function<WaitAnswer()>& activity_;
  std::chrono::steady_clock::time_point lastHeard_;
  Loss loss_ = Loss::None;
};

// While waiting, the activity hook is called at this interval.
inline constexpr int kActivityTickMs = 25;
// A connection that breaks after the server was quiet this long was lost
// to the network, not ended by the server.
inline constexpr int kQuietBeforeBreakMs = 2000;
// Closing a connection waits at most this long for the server's answer.
inline constexpr int kClosingSilenceLimitMs = 1000;

}  // namespace engine::pg
