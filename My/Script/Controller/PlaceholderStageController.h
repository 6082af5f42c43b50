#pragma once

#include "My/Script/Controller/ControllerBase.h"

// Stands in a play scene until its game controller exists: says which scene this is and leads
// back to the title.
class PlaceholderStageController : public ControllerBase {
 public:
  bool isEndFadeIn = false;
  void EndFadeIn() override { isEndFadeIn = true; }
  void OnClickExit();

 protected:
  void AwakeController() override;

 private:
  bool isExiting_ = false;
};
