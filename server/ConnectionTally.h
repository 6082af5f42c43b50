#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

// The open connections over every event loop, in all and by peer address.
class ConnectionTally {
 public:
  enum class Verdict { Taken, ServerFull, AddressFull };

  ConnectionTally(int maxConnections, int maxPerAddress)
      : maxConnections_(maxConnections), maxPerAddress_(maxPerAddress) {}

  // Counts a new connection from `address` unless that is one too many.
  Verdict Take(const std::string& address);
  void Give(const std::string& address);

 private:
  const int maxConnections_;
  const int maxPerAddress_;
  std::mutex mutex_;
  int total_ = 0;
  std::unordered_map<std::string, int> byAddress_;
};

}  // namespace server
