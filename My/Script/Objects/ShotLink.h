#pragma once

#include <functional>

#include "engine/core/Ref.h"

// What the court's objects (the launcher and the goal zones) report to their scene's game
// controller. The scene or the controller fills these with LinkCourseShots and LinkHoopsShots, so
// the objects need no header of the controller; a call that arrives after the controller is gone
// does nothing, and a question then reads as "no controller".
struct CourseShotLink {
  std::function<void()> CountUpShot;
  std::function<void()> CountUpSwish;
  std::function<void(int point)> AddScore;
  // The combo chain so far; 0 without a controller.
  std::function<int()> Combo;
  std::function<void()> ResetCombo;
};

struct HoopsShotLink {
  std::function<void()> CountUpShot;
  std::function<void()> CountUpSwish;
  std::function<void(int point, int goalID)> AddScore;
  // True once the hoop has scored in this round, and also without a controller: a goal then
  // counts for nothing.
  std::function<bool(int goalID)> IsAlreadyOn;
  // Whether a ball of the round's budget is left; true without a controller.
  std::function<bool()> HasBallLeft;
};

template <class Ctrl>
CourseShotLink LinkCourseShots(Ctrl& ctrl) {
  engine::Ref<Ctrl> ref(ctrl);
  CourseShotLink link;
  link.CountUpShot = [ref] {
    if (ref) ref->CountUpShot();
  };
  link.CountUpSwish = [ref] {
    if (ref) ref->CountUpSwish();
  };
  link.AddScore = [ref](int point) {
    if (ref) ref->AddScore(point);
  };
  link.Combo = [ref] { return ref ? ref->combo : 0; };
  link.ResetCombo = [ref] {
    if (ref) ref->ResetCombo();
  };
  return link;
}

template <class Ctrl>
HoopsShotLink LinkHoopsShots(Ctrl& ctrl) {
  engine::Ref<Ctrl> ref(ctrl);
  HoopsShotLink link;
  link.CountUpShot = [ref] {
    if (ref) ref->CountUpShot();
  };
  link.CountUpSwish = [ref] {
    if (ref) ref->CountUpSwish();
  };
  link.AddScore = [ref](int point, int goalID) {
    if (ref) ref->AddScore(point, goalID);
  };
  link.IsAlreadyOn = [ref](int goalID) { return !ref || ref->IsAlreadyOn(goalID); };
  link.HasBallLeft = [ref] { return !ref || ref->ballLeft > 0; };
  return link;
}
