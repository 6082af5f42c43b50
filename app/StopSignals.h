#pragma once

#include <csignal>

namespace app {

// SIGTERM, SIGINT and SIGHUP ask the game to stop as closing the window does: the frame loop
// ends, the last save happens and everything is torn down in order. Installed for the host's
// lifetime; the previous handlers come back after it.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // A stop signal arrived since the host started.
  static bool Received();

 private:
  struct sigaction previous_[3] = {};
};

}  // namespace app
