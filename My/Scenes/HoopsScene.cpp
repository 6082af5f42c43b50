// "Hoops9-1": nine numbered hoops on one court, the number panel, the HUD of rounds, score and
// balls, and the pause and result panels.
#include "My/Scenes/HoopsScene.h"

#include <cmath>
#include <string>

#include "My/Scenes/CourtParts.h"
#include "My/Scenes/PauseResultPanels.h"
#include "My/Scenes/Scenes.h"
#include "My/Script/Controller/GameHoopsController.h"
#include "My/Script/Controller/PauseHoops.h"
#include "My/Script/Controller/ResultHoops.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Objects/GoalHoops.h"
#include "My/Script/Objects/GoalUnderHoopSquare.h"
#include "My/Script/Objects/GoalUpperHoopSquare.h"
#include "My/Script/Objects/LauncherForHoops.h"
#include "My/Script/Objects/NumberPanel.h"
#include "My/Script/UIParts/EffectText.h"
#include "My/Script/UIParts/EffectTextFixed.h"
#include "My/Script/UIParts/PartWidgets.h"
#include "My/Script/UiKit/UiBuilder.h"
#include "My/Script/UiKit/WidgetBuilders.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/ui/AnimatedText.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

using ui::Layout;
namespace H = hoops_layout;

namespace {
constexpr int HoopsCourt = 4;  // the court colours of stage type D suit the nine hoops
// A hoop that can still score is lit in the ring's orange; once hit it goes dark.
constexpr glm::vec4 HoopOn{1.0f, 0.62f, 0.22f, 1.0f};
constexpr glm::vec4 HoopOff{0.30f, 0.32f, 0.38f, 1.0f};
constexpr glm::vec4 TileOn{1.0f, 0.72f, 0.18f, 1.0f};
constexpr glm::vec4 TileOff{0.16f, 0.19f, 0.28f, 0.85f};
constexpr int RoundTextSize = 120;

std::string L(const char* english, const char* japanese) {
  return AppManager::IsJP() ? japanese : english;
}

struct HoopPopups {
  engine::Ref<EffectText> point, swish;
};

// The nine hoops under one root, each facing the launcher.
engine::GameObject& BuildHoops(engine::Scene& scene, const stage_art::CourtColors& colors,
                               std::vector<GoalUnderHoopSquare*>& zones) {
  engine::GameObject& root = scene.CreateObject("Hoops");
  for (std::size_t i = 0; i < H::Hoops.size(); ++i) {
    const H::HoopPlace& place = H::Hoops[i];
    const int number = static_cast<int>(i) + 1;
    court::HoopShape shape;
    shape.ringHeight = place.ringHeight;
    shape.boardSize = H::BoardSize;
    shape.boardPicture = stage_art::NumberedBoardTexture(colors, number);
    shape.upperZoneName = "GoalUpperHoopSquare";
    shape.underZoneName = "GoalUnderHoopSquare";
    shape.parent = &root.transform();
    // Right behind its board: further back, a front hoop's pole would stand before a back one.
    shape.poleBehind = H::PoleBehind;
    const glm::vec3 toHoop = place.root - stage_layout::ShotPoint;
    shape.yawDegrees = glm::degrees(std::atan2(toHoop.x, toHoop.z));
    court::HoopParts parts =
        court::BuildHoop(scene, "Hoop" + std::to_string(number), place.root, colors, shape);

    auto& hoop = parts.root->AddComponent<GoalHoops>();
    hoop.goalID = number;
    hoop.rendererGoalHolder = parts.boardFace;
    hoop.rendererGoalRing = parts.ring;
    hoop.colorOn = HoopOn;
    hoop.colorOff = HoopOff;
    hoop.SetColorOn();
    parts.upperZone->AddComponent<GoalUpperHoopSquare>();
    auto& under = parts.underZone->AddComponent<GoalUnderHoopSquare>();
    under.ps = parts.burst;
    zones.push_back(&under);
  }
  return root;
}

void BuildHud(engine::Scene& scene, GameHoopsController& ctrl, const engine::Camera& camera,
              const std::vector<GoalUnderHoopSquare*>& zones) {
  using court::Quiet;
  engine::GameObject& canvas = ui::Canvas(scene, "HoopsCanvas", 0);
  ctrl.graphicRaycaster = canvas.GetComponent<engine::GraphicRaycaster>();
  const glm::vec4 soft{0.85f, 0.88f, 0.95f, 1.0f};

  // The bar at the top and the number panel move down as one below a notch.
  engine::GameObject& header = ui::SafeAreaHeader(canvas);
  Quiet(ui::Image(header, "TopBar", Layout::Row(1.0f, -125, 250), {0.04f, 0.05f, 0.10f, 0.55f}));
  // Round at the left (after the pause button), score in the middle, balls at the right.
  Quiet(ui::Label(header, "LabelRound", L("ROUND", "ラウンド"), 36,
                  Layout::At({0.0f, 1.0f}, {300, -45}, {220, 52}), soft));
  engine::Text& round =
      Quiet(ui::Label(header, "TextRound", "1", 96, Layout::At({0.0f, 1.0f}, {300, -135}, {220, 110})));
  round.bold = true;
  round.outline = true;
  ctrl.textRound = round;

  Quiet(ui::Label(header, "LabelScore", L("SCORE", "スコア"), 40,
                  Layout::At({0.5f, 1.0f}, {40, -45}, {360, 56}), soft));
  engine::Text& score =
      Quiet(ui::Label(header, "TextScore", "0", 104, Layout::At({0.5f, 1.0f}, {40, -135}, {460, 120})));
  score.bold = true;
  score.outline = true;
  score.outlineWidth = 4.0f;
  ctrl.textScore = score;

  Quiet(ui::Label(header, "LabelBallLeft", L("BALLS", "ボール"), 40,
                  Layout::At({1.0f, 1.0f}, {-150, -45}, {260, 56}), soft));
  EffectTextFixed& balls = ui::FixedEffectLabel(header, "TextBallLeft", "15", 104,
                                                Layout::At({1.0f, 1.0f}, {-150, -135}, {260, 120}));
  if (auto* t = balls.GetComponent<engine::Text>()) Quiet(*t);
  ctrl.textBallLeft = balls;
  engine::Text& adding =
      Quiet(ui::Label(header, "TextAddingBalls", "", 56, Layout::At({1.0f, 1.0f}, {-150, -238}, {260, 64}),
                      ui::colors::Gold));
  adding.bold = true;
  adding.outline = true;
  ctrl.textAddingBalls = adding;

  // The number panel: one tile per hoop, lit once that hoop was hit in this round.
  engine::GameObject& panelRow =
      ui::Node(header, "NumberPanel", Layout::At({0.5f, 1.0f}, {0, -335}, {840, 96}));
  auto& panel = panelRow.AddComponent<NumberPanel>();
  panel.colorOn = TileOn;
  panel.colorOff = TileOff;
  for (int n = 1; n <= 9; ++n) {
    const float x = 46.0f + 93.0f * static_cast<float>(n - 1);
    engine::UiImage& tile = Quiet(ui::Image(panelRow, "Panel" + std::to_string(n),
                                            Layout::At({0.0f, 0.5f}, {x, 0}, {84, 84}), TileOff));
    engine::Text& digit = Quiet(
        ui::Label(tile.gameObject(), "Number", std::to_string(n), 56, Layout::Fill(), ui::colors::White));
    digit.bold = true;
    digit.outline = true;
    digit.outlineWidth = 3.0f;
    panel.objPanels.emplace_back(tile.gameObject());
  }
  ctrl.numberPanel = panel;

  ctrl.animTextReady =
      court::BigAnnouncement(canvas, "AnimTextReady", L("READY?", "よーい"), ui::colors::White, 0.35);
  ctrl.animTextStart =
      court::BigAnnouncement(canvas, "AnimTextStart", L("START!", "スタート!"), ui::colors::Orange, 0.45);
  ctrl.animTextComplete = court::BigAnnouncement(canvas, "AnimTextComplete",
                                                 L("ROUND CLEAR!", "ラウンドクリア!"), ui::colors::Gold, 1.2);
  ctrl.animTextNextRound =
      court::BigAnnouncement(canvas, "AnimTextNextRound", "ROUND 2", {0.45f, 0.9f, 1.0f, 1.0f}, 0.5);
  // The round texts are longer than "START!": smaller, on one line across the screen in either
  // language, and shrunk further only where a text would still not fit.
  for (engine::AnimatedText* long_text : {ctrl.animTextComplete.Get(), ctrl.animTextNextRound.Get()})
    if (engine::Text* text = long_text->text()) {
      text->fontSize = RoundTextSize;
      text->wrap = false;
      text->bestFit = true;
      text->bestFitMinSize = 80;
    }

  // Each hoop's pop-ups float just above its ring on screen.
  for (GoalUnderHoopSquare* zone : zones) {
    engine::GameObject* hoop = zone->gameObject().parentObject();
    engine::Transform* ring = hoop ? hoop->transform().Find("RingMesh") : nullptr;
    if (!ring) continue;
    const glm::vec3 v = camera.WorldToViewportPoint(ring->position());
    // Kept in from the sides by half the widest pop-up (520 of the canvas's 1080) and a margin,
    // so a Japanese "SWISH!" over an outer hoop stays on screen.
    const glm::vec2 anchor{std::clamp(v.x, 0.26f, 0.74f), std::clamp(v.y, 0.2f, 0.8f)};
    const std::string n = hoop->name();
    zone->textPoint = &ui::PopupText(canvas, "TextPoint" + n, "", 84,
                                     Layout::At(anchor, {0, 120}, {420, 110}), ui::colors::Gold);
    zone->textSwish = &ui::PopupText(canvas, "TextSwish" + n, L("SWISH!", "スウィッシュ!"), 64,
                                     Layout::At(anchor, {0, 215}, {520, 90}), {0.35f, 0.95f, 1.0f, 1.0f});
    for (EffectText* fx : {zone->textPoint.Get(), zone->textSwish.Get()})
      if (auto* label = fx->GetComponent<engine::Text>()) Quiet(*label).outlineWidth = 5.0f;
  }

  // Pause first, result second: the result draws on top and answers first to taps by name.
  PauseHoops& pause = BuildPauseHoopsPanel(canvas);
  pause.gameCtrlH = ctrl;
  ctrl.btnPause = pause.objButtonPause;
  ResultHoops& result = BuildResultHoopsPanel(canvas);
  result.gameCtrlH = ctrl;
  result.gameCtrl = LinkCourseGame(ctrl);
  ctrl.scriptResult = result;
  // The balls sit at the top right, so the pause button takes the top left of the bar.
  if (pause.objButtonPause) {
    pause.objButtonPause->transform().SetParent(&header.transform(), false);
    ui::Place(*pause.objButtonPause, Layout::At({0.0f, 1.0f}, {105, -125}, {150, 150}));
  }
}
}  // namespace

void BuildHoopsScene(engine::Scene& scene) {
  const stage_art::CourtColors& colors = stage_art::ColorsFor(HoopsCourt);
  engine::GameObject& controllerObject = scene.CreateObject("GameHoopsController");
  auto& ctrl = controllerObject.AddComponent<GameHoopsController>();
  const court::Court court = court::BuildCourt(scene, colors);
  std::vector<GoalUnderHoopSquare*> zones;
  engine::GameObject& hoops = BuildHoops(scene, colors, zones);

  auto& launcher = court.cameraObject->AddComponent<LauncherForHoops>();
  court::SetUpLauncher(launcher, court, false);
  launcher.gameCtrlH = LinkHoopsShots(ctrl);

  ctrl.objGoal = hoops;
  ctrl.scriptLauncher = launcher;
  BuildHud(scene, ctrl, *court.camera, zones);
}
