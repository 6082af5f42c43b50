#pragma once

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, OutBounce };

// Eased progress for t in [0, 1]; 0 and 1 map to exactly 0 and 1. OutBack overshoots past 1
// before it settles.
double EvaluateEase(Ease ease, double t);

}  // namespace engine
