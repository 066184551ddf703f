/*
 * Accepts clients on a loopback port, opens one upstream connection for each, and passes bytes
 * both ways after a delay. The constructor starts an acceptor thread, which gives each pair of
 * sockets to a worker running serve() until a side closes or the relay stops. The threads share
 * the stop flag, the delay and the trip total as atomics. The close callback is a plain member
 * called from the workers, so it must be set before clients connect.
 */
#include "relay/DelayRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;
// Poll wake-up interval, so a stopping relay notices within this time.
constexpr int kStopCheckMs = 50;

struct Chunk {
  Clock::time_point due;
  std::string bytes;
};

// send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a write to a closed peer into a false result instead of a SIGPIPE that would end the
// process.
bool writeAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Turns off Nagle's algorithm, which could hold back small writes and add a wait of its own to the
// configured delay.
void noDelay(int fd) {
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

DelayRelay::DelayRelay(const std::string& upstreamHost, int upstreamPort, std::chrono::milliseconds oneWay)
    : upstreamHost_(upstreamHost), upstreamPort_(upstreamPort), delayMs_(oneWay.count()) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  // The port in addr is still 0, so the kernel chooses a free one and getsockname reads it back.
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
    throw std::runtime_error("relay: cannot listen on 127.0.0.1");
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { accept(); });
}

DelayRelay::~DelayRelay() {
  stop_ = true;
  // The acceptor is joined first, so no worker can be added while the others are being joined.
  acceptor_.join();
  std::lock_guard lock(workersMutex_);
  for (std::thread& t : workers_) t.join();
  close(listener_);
}

void DelayRelay::accept() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, kStopCheckMs) <= 0) continue;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(upstreamPort_));
    inet_pton(AF_INET, upstreamHost_.c_str(), &addr.sin_addr);
    if (server < 0 || connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(client);
      if (server >= 0) close(server);
      continue;
    }
    noDelay(client);
    noDelay(server);
    std::lock_guard lock(workersMutex_);
    workers_.emplace_back([this, client, server] { serve(client, server); });
  }
}

// One connection: both directions in one poll loop, each with a queue of
// chunks waiting for their delivery time.
void DelayRelay::serve(int client, int server) {
  std::deque<Chunk> toServer, toClient;
  bool clientSpokeLast = false;
  std::uint64_t trips = 0;
  bool open = true;
  char buffer[65536];
  while (open && !stop_) {
    const auto now = Clock::now();
    // Only the front chunk is checked, so bytes keep their order even when a shorter delay gives a
    // later chunk an earlier due time.
    for (auto [queue, fd] : {std::pair{&toServer, server}, std::pair{&toClient, client}})
      while (open && !queue->empty() && queue->front().due <= now) {
        open = writeAll(fd, queue->front().bytes);
        queue->pop_front();
      }
    if (!open) break;
    int timeout = kStopCheckMs;
    for (const auto* queue : {&toServer, &toClient})
      if (!queue->empty()) {
        // Rounded up, so a chunk due in 0.4 ms waits 1 ms; rounding down to 0 would spin until it
        // was due.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(queue->front().due - now).count();
        timeout = std::min(timeout, static_cast<int>(std::max<long>(wait, 0)));
      }
    pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (poll(p, 2, timeout) <= 0) continue;
    const auto arrived = Clock::now() + std::chrono::milliseconds(delayMs_.load());
    for (int side = 0; side < 2 && open; ++side) {
      if (!(p[side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = recv(p[side].fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        open = false;  // either side closing ends the relayed connection
        break;
      }
      const bool fromClient = side == 0;
      // Only the first server chunk after client data counts: client, client, server, server is
      // one trip, and a server that speaks first adds none.
      if (!fromClient && clientSpokeLast) {
        ++trips;
        ++roundTrips_;
      }
      clientSpokeLast = fromClient;
      (fromClient ? toServer : toClient).push_back({arrived, std::string(buffer, static_cast<std::size_t>(n))});
    }
  }
  // What is still queued (a closing message) goes out before both ends close.
  for (const Chunk& c : toServer) writeAll(server, c.bytes);
  // These leftovers are sent at once, without waiting for their due time.
  for (const Chunk& c : toClient) writeAll(client, c.bytes);
  close(client);
  close(server);
  if (closed_) closed_(trips);
}
