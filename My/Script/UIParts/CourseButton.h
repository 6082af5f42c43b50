#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

// What a course button asks of the selection dialog it sits in; filled by LinkCourseSelect, so
// the button needs no header of the dialog's controller.
struct CourseSelectLink {
  std::function<void()> HideDialogAndStart;
};

template <class Dialog>
CourseSelectLink LinkCourseSelect(Dialog& dialog) {
  engine::Ref<Dialog> ref(dialog);
  return CourseSelectLink{[ref] {
    if (ref) ref->HideDialogAndStart();
  }};
}

// One course of the selection dialog: its best score and rank letter, its lock, and the start.
class CourseButton : public engine::Component {
 public:
  int courseNumber = 1;
  // The course's stages, 1 to 6 for A to F.
  int stage1Type = 1, stage2Type = 1, stage3Type = 1;
  engine::Ref<engine::Button> buttonThis;
  engine::Ref<engine::GameObject> objImageLocked;  // the lock, which also takes the taps
  // The best score, rank and stage chips: hidden while the course is locked.
  engine::Ref<engine::GameObject> objDetails;
  engine::Ref<engine::Text> textBestScore;
  engine::Ref<engine::Text> textBestRank;
  CourseSelectLink dialogCtrl;

  void SetScoreAndLock(const CourseSelectLink& dialog);
  void OnClick();
  // A tap on the lock: the row shakes with the error sound.
  void OnClickLocked();
  bool isLocked() const { return locked_; }
  bool isShaking() const { return shaking_; }

  static constexpr double ShakeSeconds = 0.4;

 private:
  engine::Task Shake();
  bool locked_ = false;
  bool shaking_ = false;
};
