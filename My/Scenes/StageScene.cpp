// "Stage1" … "Stage6": one court per stage type, with the hoop, the launcher and the HUD.
#include "My/Scenes/StageScene.h"

#include <cmath>
#include <memory>
#include <string>

#include "My/Scenes/CourtParts.h"
#include "My/Scenes/PauseResultPanels.h"
#include "My/Scenes/Scenes.h"
#include "My/Scenes/TutorialOverlay.h"
#include "My/Script/CanvasCameraLayout/CameraFit.h"
#include "My/Script/Controller/CourseGameLink.h"
#include "My/Script/Controller/GameController.h"
#include "My/Script/Controller/Pause.h"
#include "My/Script/Controller/Result.h"
#include "My/Script/Controller/TutorialController.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Objects/Goal.h"
#include "My/Script/Objects/GoalUnderSquare.h"
#include "My/Script/Objects/GoalUpperSquare.h"
#include "My/Script/Objects/Launcher.h"
#include "My/Script/UIParts/EffectText.h"
#include "My/Script/UIParts/EffectTextFixed.h"
#include "My/Script/UIParts/PartWidgets.h"
#include "My/Script/UiKit/UiBuilder.h"
#include "My/Script/UiKit/WidgetBuilders.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleBurst.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

using ui::Layout;
namespace L = stage_layout;

namespace {
using namespace court;

// The course's one hoop: its id and its two goal zones.
GoalUnderSquare& BuildGoal(engine::Scene& scene, const stage_art::CourtColors& colors, int stageType,
                           engine::GameObject*& root) {
  // Ring height is the one measure that varies by stage here: type 5 hangs at 8.5 instead of 6.5,
  // while the rest of the shape keeps its defaults. The launcher's tuning in BuildStageScene tests
  // for the same number, so the two choices have to change together.
  HoopShape shape;
  if (stageType == 5) shape.ringHeight = L::CirclingRingHeight;
  HoopParts hoop = BuildHoop(scene, "Goal", L::GoalRoot, colors, shape);
  hoop.root->AddComponent<Goal>();
  hoop.upperZone->AddComponent<GoalUpperSquare>();
  auto& under = hoop.underZone->AddComponent<GoalUnderSquare>();
  // The zone under the ring holds the burst that BuildHoop made with the hoop, so a rebuilt hoop
  // needs this link set again.
  under.ps = hoop.burst;
  // Handed out through the reference parameter because the return value is already taken by the
  // lower zone, which BuildHud needs for its pop-ups.
  root = hoop.root;
  return under;
}

// Builds the widgets and stores references to them in `ctrl` and `under` as it goes, so both must
// exist before the call. Widgets under `header` follow the safe area; announcements, pop-ups and
// panels hang on the canvas itself.
void BuildHud(engine::Scene& scene, GameController& ctrl, GoalUnderSquare& under) {
  // Read once for the whole HUD: the captions below are chosen while building, and nothing in this
  // function revisits them.
  const bool jp = AppManager::IsJP();
  engine::GameObject& canvas = ui::Canvas(scene, "StageCanvas", 0);
  ctrl.graphicRaycaster = canvas.GetComponent<engine::GraphicRaycaster>();
  const glm::vec4 soft{0.85f, 0.88f, 0.95f, 1.0f};

  // The bar at the top moves down as one below a notch.
  engine::GameObject& header = ui::SafeAreaHeader(canvas);
  Quiet(ui::Image(header, "TopBar", Layout::Row(1.0f, -125, 250), {0.04f, 0.05f, 0.10f, 0.55f}));

  // Stage name, score and time side by side without touching; a score too wide for its box
  // (seven digits and more) shrinks instead of running into the stage name.
  engine::Text& stage =
      Quiet(ui::Label(header, "TextStage", AppManager::IsJP() ? "1面" : "1st", 64, Layout::At({0.0f, 1.0f}, {280, -85}, {170, 80})));
  stage.bold = true;
  stage.outline = true;
  stage.bestFit = true;
  ctrl.textStage = stage;

  // The words are spelled as UTF-8 bytes, so they come out the same whatever encoding the compiler
  // assumes for the source.
  Quiet(ui::Label(header, "LabelScore", jp ? "\xE3\x82\xB9\xE3\x82\xB3\xE3\x82\xA2" : "SCORE", 40,
                  Layout::At({0.5f, 1.0f}, {40, -45}, {360, 56}), soft));
  engine::Text& score =
      Quiet(ui::Label(header, "TextScore", "0", 104, Layout::At({0.5f, 1.0f}, {40, -135}, {430, 130})));
  score.bold = true;
  score.bestFit = true;
  score.wrap = false;
  score.outline = true;
  score.outlineWidth = 4.0f;
  ctrl.textScore = score;

  Quiet(ui::Label(header, "LabelTime", jp ? "\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\xA0" : "TIME", 40,
                  Layout::At({1.0f, 1.0f}, {-150, -45}, {260, 56}), soft));
  EffectTextFixed& time = ui::FixedEffectLabel(header, "TextTimeLeft", "30", 104,
                                               Layout::At({1.0f, 1.0f}, {-150, -135}, {260, 120}));
  // The effect component and the text it drives share one object; the text settings are reached
  // through it, while the controller is given the effect component.
  if (auto* t = time.GetComponent<engine::Text>()) {
    Quiet(*t);
    t->wrap = false;  // a training of 9999 seconds keeps its four digits on one line
  }
  ctrl.textTimeLeft = time;

  // Plate and caption share this node, so switching it on or off takes both along. The target
  // number and the reached mark are children of the header instead and have to be switched
  // separately.
  engine::GameObject& targetLabel =
      ui::Node(header, "TargetLabel", Layout::At({0.5f, 1.0f}, {-150, -300}, {420, 70}));
  Quiet(ui::Image(targetLabel, "Plate", Layout::Fill(), {0.05f, 0.06f, 0.10f, 0.45f}));
  Quiet(ui::Label(targetLabel, "Caption", jp ? "\xE7\x9B\xAE\xE6\xA8\x99" : "TARGET", 40,
                  Layout::At({0.0f, 0.5f}, {100, 0}, {200, 60}), ui::colors::Gold));
  ctrl.objTargetLabel = targetLabel;
  engine::Text& target = Quiet(
      ui::Label(header, "TextTargetScore", "1,000", 56, Layout::At({0.5f, 1.0f}, {-50, -300}, {240, 70})));
  target.bold = true;
  ctrl.textTargetScore = target;
  engine::Text& reached =
      Quiet(ui::Label(header, "TargetComp", jp ? "\xE9\x81\x94\xE6\x88\x90!" : "CLEAR!", 56,
                      Layout::At({0.5f, 1.0f}, {200, -300}, {260, 70}), ui::colors::Gold));
  reached.bold = true;
  reached.outline = true;
  // The object is stored rather than its text, since the wording is fixed here and only its
  // visibility is left to control.
  ctrl.objTargetComp = reached.gameObject();

  ctrl.animTextReady =
      BigAnnouncement(canvas, "AnimTextReady", jp ? "\xE3\x82\x88\xE3\x83\xBC\xE3\x81\x84" : "READY?",
                      ui::colors::White, 0.35);
  ctrl.animTextStart = BigAnnouncement(canvas, "AnimTextStart",
                                       jp ? "\xE3\x82\xB9\xE3\x82\xBF\xE3\x83\xBC\xE3\x83\x88!" : "START!",
                                       ui::colors::Orange, 0.45);

  // Goal pop-ups float above the hoop's place on screen.
  under.textPoint = Popup(canvas, "TextPoint", "", 120, {0, 330}, ui::colors::Gold);
  // The pop-ups stand at separate heights, points at 330, swish at 440 and combo at about 540, so
  // one goal can show them together.
  under.textSwish =
      Popup(canvas, "TextSwish",
            jp ? "\xE3\x82\xB9\xE3\x82\xA6\xE3\x82\xA3\xE3\x83\x83\xE3\x82\xB7\xE3\x83\xA5!" : "SWISH!", 104,
            {0, 440}, {0.35f, 0.95f, 1.0f, 1.0f});
  // The number starts empty and sits left of the fixed word, at x -170 against 60, in the same
  // colour, so the two read as one line.
  under.textComboNumText = Popup(canvas, "TextComboNum", "", 116, {-170, 545}, {1.0f, 0.45f, 0.25f, 1.0f});
  under.textComboText = Popup(canvas, "TextCombo", jp ? "\xE3\x82\xB3\xE3\x83\xB3\xE3\x83\x9C" : "COMBO", 80,
                              {60, 540}, {1.0f, 0.45f, 0.25f, 1.0f});

  // Pause first, result second: the result draws on top and answers first to taps by name.
  TutorialController& tutorial = BuildTutorialOverlay(canvas);
  Pause& pause = BuildPausePanel(canvas);
  // Needs both panels, so it can only follow their building.
  AttachTutorialToPause(tutorial, pause);
  ctrl.tutorialCtrl = tutorial;
  Result& result = BuildResultPanel(canvas);
  pause.gameCtrl = LinkCourseGame(ctrl);
  result.gameCtrl = LinkCourseGame(ctrl);
  ctrl.btnPause = pause.objButtonPause;
  ctrl.scriptResult = result;
  // The time sits at the top right, so the pause button takes the top left of the bar.
  if (pause.objButtonPause) {
    // Only the parent changes, so the references already held by `pause` and `ctrl` stay valid.
    // Under the header the button moves below a notch with the rest of the bar.
    pause.objButtonPause->transform().SetParent(&header.transform(), false);
    // The layout is set after the move because its anchor refers to the new parent. Centred at 105
    // and 150 wide, the button spans 30 to 180, leaving 15 units before the stage name's box,
    // which starts at 195.
    ui::Place(*pause.objButtonPause, Layout::At({0.0f, 1.0f}, {105, -125}, {150, 150}));
  }
}

}  // namespace

// Controller, court and hoop come first, as the launcher and the HUD are wired to them.
void BuildStageScene(engine::Scene& scene, int stageType) {
  // The lookup clamps to 1 to 6, so 0 gets the colours of A and 9 those of F. The tests for type 5
  // use the number as passed.
  const stage_art::CourtColors& colors = stage_art::ColorsFor(stageType);
  engine::GameObject& controllerObject = scene.CreateObject("GameController");
  auto& ctrl = controllerObject.AddComponent<GameController>();
  const Court court = BuildCourt(scene, colors);
  engine::GameObject* goalRoot = nullptr;
  GoalUnderSquare& under = BuildGoal(scene, colors, stageType, goalRoot);

  auto& launcher = court.cameraObject->AddComponent<Launcher>();
  // With the normal tuning a 0.1 s flick has already dropped from 42.8 to about 41.6; with the
  // circling one it keeps the full 40, since the speed starts falling only at 0.25 s.
  SetUpLauncher(launcher, court, true, stageType == 5 ? L::CirclingShot : L::Shot);
  launcher.gameCtrl = LinkCourseShots(ctrl);

  // Valid only after BuildGoal has filled `goalRoot`, which is null until then.
  ctrl.objGoal = goalRoot;
  ctrl.scriptLauncher = launcher;
  BuildHud(scene, ctrl, under);
}
