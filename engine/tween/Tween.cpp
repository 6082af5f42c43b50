/*
 * Stores the target's shared life token, so the manager can test it after the object is gone.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Object.h"

namespace engine {

Tween& Tween::SetLink(const Object& target) {
  link_ = target.Life();
  linked_ = true;
  return *this;
}

}  // namespace engine
