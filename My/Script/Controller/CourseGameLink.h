#pragma once

#include <functional>

#include "engine/core/Ref.h"

// What the pause and result panels of a course stage (and the HOOP-9 result) ask of the game
// controller, and the pause panel of the stage's tutorial overlay. The stage scene fills these from its
// components with LinkCourseGame and LinkTutorial, so the panels need no header of the controller; a call
// that arrives after the controller is gone does nothing.
struct CourseGameLink {
  std::function<void()> PushedPause;
  std::function<void()> PushedResume;
  std::function<void(bool fromResult)> PushedExit;
  std::function<void(bool fromResult)> PushedRetry;
  std::function<void(bool fromResult)> PushedRetryThisStage;
  std::function<void()> PushedNext;
  std::function<void()> PushedLB;
};

struct TutorialLink {
  std::function<bool()> IsTutorialOn;
  std::function<void()> EndPause;
};

template <class Ctrl>
CourseGameLink LinkCourseGame(Ctrl& ctrl) {
  engine::Ref<Ctrl> ref(ctrl);
  CourseGameLink link;
  link.PushedPause = [ref] {
    if (ref) ref->PushedPause();
  };
  link.PushedResume = [ref] {
    if (ref) ref->PushedResume();
  };
  link.PushedExit = [ref](bool fromResult) {
    if (ref) ref->PushedExit(fromResult);
  };
  link.PushedRetry = [ref](bool fromResult) {
    if (ref) ref->PushedRetry(fromResult);
  };
  // HOOP-9 has neither: its rounds are replayed from the pause panel, and there is no next stage.
  if constexpr (requires { ctrl.PushedRetryThisStage(true); })
    link.PushedRetryThisStage = [ref](bool fromResult) {
      if (ref) ref->PushedRetryThisStage(fromResult);
    };
  if constexpr (requires { ctrl.PushedNext(); })
    link.PushedNext = [ref] {
      if (ref) ref->PushedNext();
    };
  link.PushedLB = [ref] {
    if (ref) ref->PushedLB();
  };
  return link;
}

// IsTutorialOn may be a flag or an operation of the overlay; either reads the same here.
template <class Tuto>
TutorialLink LinkTutorial(Tuto& tuto) {
  engine::Ref<Tuto> ref(tuto);
  TutorialLink link;
  link.IsTutorialOn = [ref]() -> bool {
    if (!ref) return false;
    if constexpr (requires { ref->IsTutorialOn(); }) {
      return ref->IsTutorialOn();
    } else {
      return static_cast<bool>(ref->IsTutorialOn);
    }
  };
  link.EndPause = [ref] {
    if (ref) ref->EndPause();
  };
  return link;
}
