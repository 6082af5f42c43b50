#pragma once

#include "engine/core/Component.h"

// An out-of-bounds zone around the court: a ball in play that reaches it is gone.
class Area : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};
