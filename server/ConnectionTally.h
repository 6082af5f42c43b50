#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

// The open connections over every event loop, in all and by peer address, and those refused or
// ended to make room (for the operator's metrics).
class ConnectionTally {
 public:
  enum class Verdict { Taken, ServerFull, AddressFull };
  struct Facts {
    int open = 0;
    std::uint64_t refusedServerFull = 0;
    std::uint64_t refusedAddressFull = 0;
    std::uint64_t shed = 0;  // idle ones ended when no descriptor was left for a new one
  };

  ConnectionTally(int maxConnections, int maxPerAddress)
      : maxConnections_(maxConnections), maxPerAddress_(maxPerAddress) {}

  // Counts a new connection from `address` unless that is one too many. A load balancer's
  // connection is not held to the share of one address: it soon names the client it is for.
  Verdict Take(const std::string& address, bool ofBalancer = false);
  void Give(const std::string& address);
  // An idle connection was ended to make room (out of descriptors).
  void Shed();
  Facts Read() const;
  // Counts a connection under `to` instead of `from` (a load balancer named its client), unless
  // `to` already holds its share; then it stays counted under `from`.
  Verdict Move(const std::string& from, const std::string& to);

 private:
  const int maxConnections_;
  const int maxPerAddress_;
  mutable std::mutex mutex_;
  int total_ = 0;
  Facts counted_;
  std::unordered_map<std::string, int> byAddress_;
};

}  // namespace server
