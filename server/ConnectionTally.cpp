#include "server/ConnectionTally.h"

namespace server {

ConnectionTally::Verdict ConnectionTally::Take(const std::string& address) {
  std::lock_guard lock(mutex_);
  if (total_ >= maxConnections_) return Verdict::ServerFull;
  int& fromThere = byAddress_[address];
  if (fromThere >= maxPerAddress_) return Verdict::AddressFull;
  ++fromThere;
  ++total_;
  return Verdict::Taken;
}

void ConnectionTally::Give(const std::string& address) {
  std::lock_guard lock(mutex_);
  --total_;
  auto from = byAddress_.find(address);
  if (from != byAddress_.end() && --from->second <= 0) byAddress_.erase(from);
}

}  // namespace server
