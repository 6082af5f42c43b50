#pragma once

#include <string>
#include <vector>

#include "tools/soundgen/Dsp.h"

namespace soundgen {

struct Effect {
  std::string name;  // the effect id's name, which is also the file's stem
  Buffer samples;    // finished: levelled and faded at both ends
};

// All twenty effects, in effect-id order.
std::vector<Effect> RenderEffects();

}  // namespace soundgen
