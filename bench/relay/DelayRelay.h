// A TCP relay on 127.0.0.1 that holds every chunk of data for a fixed time in
// each direction, standing in for network latency (this kernel has no netem),
// and counts the round trips it carries: one each time the server answers
// after the client has spoken.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DelayRelay {
 public:
  // Listens on a free port of 127.0.0.1; every connection accepted there is
  // relayed to upstreamHost:upstreamPort (an IPv4 address).
  DelayRelay(const std::string& upstreamHost, int upstreamPort, std::chrono::milliseconds oneWay);
  ~DelayRelay();
  DelayRelay(const DelayRelay&) = delete;
  DelayRelay& operator=(const DelayRelay&) = delete;

  int port() const { return port_; }
  // Round trips over all connections so far.
  std::uint64_t roundTrips() const { return roundTrips_.load(); }
  // The delay applies to data that arrives from now on.
  void setDelay(std::chrono::milliseconds oneWay) { delayMs_ = oneWay.count(); }
  // Called with a connection's own round trips when it ends.
  void onConnectionClosed(std::function<void(std::uint64_t)> report) { closed_ = std::move(report); }

 private:
  void accept();
  void serve(int client, int server);

  std::string upstreamHost_;
  int upstreamPort_;
  std::atomic<long> delayMs_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> roundTrips_{0};
  std::function<void(std::uint64_t)> closed_;
  std::mutex workersMutex_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};
