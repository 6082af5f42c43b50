/*
 * Turns stop signals into a flag that the frame loop polls once a frame; the handlers replaced on
 * construction return on destruction.
 */
#include "app/StopSignals.h"

namespace app {
namespace {
constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t stopReceived = 0;

extern "C" void OnStopSignal(int) {
  // Just a flag, since little else is allowed inside a signal handler.
  stopReceived = 1;
}
}  // namespace

StopSignals::StopSignals() {
  stopReceived = 0;
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

bool StopSignals::Received() {
  return stopReceived != 0;
}

}  // namespace app
