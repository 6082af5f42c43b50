#pragma once

#include <functional>
#include <vector>

#include "My/Script/Controller/DialogBaseController.h"

namespace engine {
class Text;
}
class CourseButton;

// "DialogCourseSelect": the courses with their bests, ranks and locks, or the HOOP-9 panel,
// as the title's play button chose; starts the chosen game.
class CourseSelectDialogController : public DialogBaseController {
 public:
  engine::Ref<engine::Text> textTotalScore;
  std::vector<engine::Ref<CourseButton>> courseButtons;
  engine::Ref<engine::CanvasGroup> canvGpContentCourses;
  engine::Ref<engine::CanvasGroup> canvGpContentMultiHoops;
  engine::Ref<engine::Text> textRankHoop9;
  engine::Ref<engine::Text> textBestScoreHoop9;
  // The panel's heading, which names the content shown.
  engine::Ref<engine::Text> textHeading;

  void Draw() override;
  void OnClickClose();
  void OnClickHoop9();
  void HideDialogAndStart();

  // A best score with thousands grouping and its rank letter in the grade's colour; "---" and a
  // white "-" for a best below 0 (never finished).
  static void ShowBest(int best, const engine::Ref<engine::Text>& score,
                       const engine::Ref<engine::Text>& rank, const std::function<int(int)>& gradeOf);
  // True while the HOOP-9 panel shows (the title's play button with a menu index other than 0).
  bool isHoopsPanel() const;
};
