/*
 * Counts open connections in total and per address under one mutex, and refuses those over either
 * limit. Each Taken from Take needs one Give, naming the address the connection is counted under
 * by then.
 */
#include "server/ConnectionTally.h"

namespace server {

ConnectionTally::Verdict ConnectionTally::Take(const std::string& address, bool ofBalancer) {
  std::lock_guard lock(mutex_);
  if (total_ >= maxConnections_) {
    ++counted_.refusedServerFull;
    return Verdict::ServerFull;
  }
  int& fromThere = byAddress_[address];
  // A balancer's connections skip this limit but still count here and in the total.
  if (fromThere >= maxPerAddress_ && !ofBalancer) {
    ++counted_.refusedAddressFull;
    return Verdict::AddressFull;
  }
  ++fromThere;
  ++total_;
  return Verdict::Taken;
}

ConnectionTally::Verdict ConnectionTally::Move(const std::string& from, const std::string& to) {
  std::lock_guard lock(mutex_);
  int& toThere = byAddress_[to];
  // Checked before anything changes: a refused move leaves the connection counted under `from`,
  // where Give must return it. The total stays the same either way.
  if (toThere >= maxPerAddress_) {
    ++counted_.refusedAddressFull;
    return Verdict::AddressFull;
  }
  ++toThere;
  auto there = byAddress_.find(from);
  if (there != byAddress_.end() && --there->second <= 0) byAddress_.erase(there);
  return Verdict::Taken;
}

void ConnectionTally::Give(const std::string& address) {
  std::lock_guard lock(mutex_);
  --total_;
  auto from = byAddress_.find(address);
  // Dropping an address at zero keeps the map from growing with every past client.
  if (from != byAddress_.end() && --from->second <= 0) byAddress_.erase(from);
}

void ConnectionTally::Shed() {
  std::lock_guard lock(mutex_);
  ++counted_.shed;
}

ConnectionTally::Facts ConnectionTally::Read() const {
  std::lock_guard lock(mutex_);
  Facts facts = counted_;
  facts.open = total_;
  return facts;
}

}  // namespace server
