#pragma once

#include "engine/core/Component.h"

// Puts the packaged play-log database in place before the first scene loads. Its object lives
// only until the copy is done.
class StartupInitializer : public engine::Component {
 public:
  static inline bool IsInitialized = false;

  // Creates the object "StartupInitializer" that carries this component; the work starts at once.
  static void Initialize();

  void Awake() override;

 private:
  void Finish();
};
