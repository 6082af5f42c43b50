/*
 * Maps linear progress to eased progress with closed formulas; values outside the open range 0 to
 * 1 are clamped before a curve is chosen.
 */
#include "engine/tween/Ease.h"

namespace engine {
namespace {
// Four parabolas of equal steepness, each shifted to its own low point. They meet at the borders:
// at t = 1/2.75 the first gives 7.5625 / 2.75² = 1, and the second also starts at 1.
double OutBounce(double t) {
  constexpr double n = 7.5625;
  constexpr double d = 2.75;
  if (t < 1.0 / d) return n * t * t;
  if (t < 2.0 / d) {
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}
}  // namespace

double EvaluateEase(Ease ease, double t) {
  if (t <= 0.0) return 0.0;
  if (t >= 1.0) return 1.0;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0 - t);
    case Ease::InOutQuad:
      // Both halves give 0.5 at t = 0.5, so the curve has no jump.
      return t < 0.5 ? 2.0 * t * t : -1.0 + (4.0 - 2.0 * t) * t;
    case Ease::OutBack: {
      constexpr double s = 1.70158;
      const double u = t - 1.0;
      return u * u * ((s + 1.0) * u + s) + 1.0;
    }
    case Ease::OutBounce:
      return OutBounce(t);
  }
  return t;
}

}  // namespace engine
