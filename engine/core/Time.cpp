/*
 * Answers time queries from the running engine's TimeState, turning its integer nanoseconds into
 * seconds. State() goes through Engine::Current() at each call, so nothing is cached here and a
 * current engine is needed.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {
namespace {
const TimeState& State() {
  return Engine::Current().timeState();
}
}  // namespace

double Time::time() {
  return Seconds(State().inFixedStep ? State().fixedNanos : State().gameNanos);
}
// In a fixed step the step length replaces the frame's: 20,000,000 ns by default reads as 0.02.
double Time::deltaTime() {
  return State().inFixedStep ? Seconds(State().fixedStepNanos) : Seconds(State().deltaGameNanos);
}
double Time::fixedTime() {
  return Seconds(State().fixedNanos);
}
double Time::fixedDeltaTime() {
  return Seconds(State().fixedStepNanos);
}
double Time::unscaledTime() {
  return Seconds(State().realNanos);
}
double Time::unscaledDeltaTime() {
  return Seconds(State().deltaRealNanos);
}
double Time::timeScale() {
  return State().timeScale;
}
// Clamped at 0, so -1 pauses game time just as 0 does.
void Time::SetTimeScale(double scale) {
  Engine::Current().timeState().timeScale = std::max(0.0, scale);
}
std::uint64_t Time::frameCount() {
  return State().frameCount;
}
int Time::targetFrameRate() {
  return State().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
  Engine::Current().timeState().targetFrameRate = fps;
}

}  // namespace engine
