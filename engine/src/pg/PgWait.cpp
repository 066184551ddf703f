#include "pg/PgWait.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>

namespace engine::pg {

long tcpQuietMs(int socket) {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return -1;
  return static_cast<long>(std::min(info.tcpi_last_data_recv, info.tcpi_last_ack_recv));
}

void shutDownSocket(int socket) {
  if (socket < 0) return;
  // When libpq closes the socket, what is still queued for the server is
  // dropped (a reset instead of a goodbye): a request given up must not
  // reach the server later, when the link comes back.
  const linger drop{1, 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, &drop, sizeof drop);
  ::shutdown(socket, SHUT_RDWR);
}

ServerWait::ServerWait(int socket, int silenceLimitMs, const std::function<WaitAnswer()>& activity)
    : socket_(socket),
      silenceLimitMs_(silenceLimitMs),
      activity_(activity),
      lastHeard_(std::chrono::steady_clock::now()) {}

bool ServerWait::tick(short events) {
  if (loss_ != Loss::None) return false;
  pollfd p{socket_, events, 0};
  const bool ready = poll(&p, 1, kActivityTickMs) > 0;
  const auto now = std::chrono::steady_clock::now();
  if (ready) lastHeard_ = now;
  if (activity_ && activity_() == WaitAnswer::GiveUp) {
    loss_ = Loss::ByGiveUp;
  } else if (!ready && silenceLimitMs_ > 0) {
    const long quiet = tcpQuietMs(socket_);
    const long waited =
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - lastHeard_).count());
    if (quiet >= 0 && std::min(quiet, waited) > silenceLimitMs_) loss_ = Loss::BySilence;
  }
  if (loss_ == Loss::None) return true;
  shutDownSocket(socket_);
  return false;
}

Loss ServerWait::brokenConnection() const {
  if (loss_ != Loss::None) return loss_;
  const auto quiet = std::chrono::steady_clock::now() - lastHeard_;
  return quiet > std::chrono::milliseconds(kQuietBeforeBreakMs) ? Loss::BySilence : Loss::ByServer;
}

}  // namespace engine::pg
