// "Title": the hub of the game. A hoop on the player's wall behind, the menus in front.
#include "My/Scenes/HoopWall.h"
#include "My/Scenes/Scenes.h"
#include "My/Scenes/StageSceneArt.h"
#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/CanvasCameraLayout/CameraFit.h"
#include "My/Script/CanvasCameraLayout/CanvasFit.h"
#include "My/Script/Controller/TitleController.h"
#include "My/Script/Objects/WallMatChanger.h"
#include "My/Script/UIParts/TicketButtonArea.h"
#include "My/Script/UIParts/TimeEventDialog.h"
#include "My/Script/UIParts/TimeGiftButton.h"
#include "My/Script/UiKit/DialogFrame.h"
#include "My/Script/UiKit/Icons.h"
#include "My/Script/UiKit/UiBuilder.h"
#include "My/Script/UiKit/WidgetBuilders.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

using ui::L;
using ui::Layout;

namespace {

engine::Material Paint(glm::vec3 color, float specular = 0.25f) {
  engine::Material m;
  m.color = glm::vec4(color, 1.0f);
  m.specular = specular;
  return m;
}

engine::GameObject& Solid(engine::Scene& scene, const std::string& name, glm::vec3 position,
                          engine::MeshPtr mesh, const engine::Material& look) {
  engine::GameObject& o = scene.CreateObject(name);
  o.transform().SetLocalPosition(position);
  // The title's backdrop stands still behind its menu.
  o.AddComponent<engine::MeshRenderer>(std::move(mesh), look).isStatic = true;
  return o;
}

// The title shows the court of the first stage type.
constexpr int TitleCourt = 1;

// The backdrop: the wall in the look the player chose, a board and a ring on it, the floor.
WallMatChanger& BuildBackdrop(engine::Scene& scene) {
  const stage_art::CourtColors& court = stage_art::ColorsFor(TitleCourt);
  engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.transform().SetLocalPosition({0.0f, 5.0f, -9.0f});
  cameraObject.transform().SetLocalEulerAngles({-6.0f, 0.0f, 0.0f});
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = 60.0f;
  camera.backgroundColor = {0.07f, 0.09f, 0.16f, 1.0f};
  camera.farClipPlane = 100.0f;
  cameraObject.AddComponent<CameraScreenAutoFix>();  // a taller phone sees the whole wall's width

  engine::GameObject& sun = scene.CreateObject("Directional Light");
  sun.transform().SetLocalEulerAngles({40.0f, -20.0f, 0.0f});
  auto& light = sun.AddComponent<engine::Light>();
  light.color = court.light;
  light.intensity = court.lightIntensity;
  light.ambientColor = court.ambient;

  WallMatChanger& wall = BuildHoopWall(scene, "Wall", {0.0f, 9.0f, 8.0f}, {36.0f, 22.0f, 1.0f});
  engine::Material wood;
  wood.texture = stage_art::CourtTexture(court);
  wood.specular = 0.3f;
  Solid(scene, "Floor", {0.0f, 0.0f, 2.0f}, engine::MakePlane(30.0f, 14.0f, 4), wood);

  engine::Material glass;
  glass.texture = stage_art::BackboardTexture(court);
  glass.specular = 0.6f;
  // The board hangs in the gap between the title's words and the rank plate over the menu.
  constexpr float BoardY = 9.95f;
  engine::GameObject& board =
      Solid(scene, "BoardFace", {0.0f, BoardY, 7.3f}, engine::MakePlane(5.0f, 3.3f), glass);
  board.transform().SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
  Solid(scene, "BackBoard", {0.0f, BoardY, 7.4f}, engine::MakeBox({5.1f, 3.4f, 0.1f}),
        Paint({0.9f, 0.9f, 0.92f}));
  engine::GameObject& ring =
      Solid(scene, "RingMesh", {0.0f, BoardY - 1.05f, 6.55f}, engine::MakeTorus(0.75f, 0.06f, 48, 10),
            Paint({0.95f, 0.30f, 0.08f}, 0.7f));
  (void)ring;
  return wall;
}

// A menu button of the title, named after its handler.
engine::Button& MenuButton(engine::GameObject& parent, const std::string& handler, const std::string& label,
                           const Layout& layout, std::function<void()> onClick, glm::vec4 color,
                           int fontSize) {
  engine::Button& button =
      ui::FittedButton(parent, handler, label, layout, std::move(onClick), color, fontSize);
  // A darker foot under every button, so the plates read as pressable.
  ui::Image(button.gameObject(), "Foot", Layout::Row(0.0f, 5, 10), {0.0f, 0.0f, 0.0f, 0.25f}).raycastTarget =
      false;
  return button;
}

}  // namespace

void PaintTitlePicturesAhead() {
  stage_art::PaintAhead(stage_art::ColorsFor(TitleCourt));
  // The wall behind the hoop in the look of a first start, the last of the title's pictures to be
  // ready when it was begun with the title's build. A player's other stored look is painted then.
  PaintWallLookAhead(0);
}

void BuildTitleScene(engine::Scene& scene) {
  WallMatChanger& wall = BuildBackdrop(scene);

  engine::GameObject& canvas = ui::Canvas(scene, "TitleCanvas", 0);
  auto& title = canvas.AddComponent<TitleController>();
  title.graphicRaycaster = canvas.GetComponent<engine::GraphicRaycaster>();
  title.wallMatChanger = wall;
  engine::Ref<TitleController> ref(title);
  auto call = [ref](void (TitleController::*handler)()) {
    return [ref, handler] {
      if (ref) (ref.Get()->*handler)();
    };
  };

  // Darker towards the bottom, where the menu sits over the floor.
  ui::Image(canvas, "Shade", Layout{{0.0f, 0.0f}, {1.0f, 0.52f}, {0, 0}, {0, 0}, {0.5f, 0.5f}},
            {0.03f, 0.04f, 0.09f, 0.55f})
      .raycastTarget = false;

  auto& logo = ui::Outlined(
      ui::Label(canvas, "Logo", "BRONDEL", 176, Layout::Row(1.0f, -300, 240), ui::colors::Orange), 8.0f);
  logo.bold = true;
  ui::Outlined(ui::Label(canvas, "Subtitle", L("BASKETBALL SHOOTING", "バスケットボール シューティング"), 50,
                         Layout::Row(1.0f, -445, 80), ui::colors::White),
               3.0f);

  // The two ranks on a plate, just over the menu and under the board (on a taller screen the
  // board stays near the middle, the plate with the menu).
  engine::UiImage& ranks = ui::Image(canvas, "Ranks", Layout::At({0.5f, 0.0f}, {0, 1045}, {860, 130}),
                                     {0.05f, 0.07f, 0.15f, 0.78f});
  ranks.raycastTarget = false;
  ui::Image(ranks.gameObject(), "Divider", Layout::At({0.5f, 0.5f}, {0, 0}, {4, 100}),
            {1.0f, 1.0f, 1.0f, 0.15f});
  ui::Label(ranks.gameObject(), "LabelRank", L("COURSE RANK", "コース ランキング"), 36,
            Layout::At({0.25f, 1.0f}, {0, -32}, {400, 48}), ui::DialogCaption);
  title.textRank = ui::Outlined(
      ui::Label(ranks.gameObject(), "TextRank", "---", 60, Layout::At({0.25f, 0.0f}, {0, 44}, {400, 76})),
      3.0f);
  ui::Label(ranks.gameObject(), "LabelRankHoops", L("HOOP-9 RANK", "HOOP-9 ランキング"), 36,
            Layout::At({0.75f, 1.0f}, {0, -32}, {400, 48}), ui::DialogCaption);
  title.textRankHoops = ui::Outlined(ui::Label(ranks.gameObject(), "TextRankHoops", "---", 60,
                                               Layout::At({0.75f, 0.0f}, {0, 44}, {400, 76})),
                                     3.0f);

  // Tickets at the top left, the time gift at the top right.
  title.ticketButtonArea = BuildTicketButtonArea(canvas, Layout::At({0.0f, 1.0f}, {190, -95}, {300, 100}));
  title.timeGiftButton = BuildTimeGiftButton(canvas, Layout::At({1.0f, 1.0f}, {-200, -95}, {320, 100}),
                                             call(&TitleController::OnClickGiftButton));

  // The menu, from the big play button down to the banner's band at the foot of the screen.
  MenuButton(
      canvas, "OnClickPlay0", L("PLAY", "プレイ"), Layout::At({0.5f, 0.0f}, {0, 882}, {740, 160}),
      [ref] {
        if (ref) ref->OnClickPlay(0);
      },
      ui::colors::Orange, 92);
  MenuButton(
      canvas, "OnClickPlay1", "HOOP-9", Layout::At({0.5f, 0.0f}, {0, 724}, {740, 120}),
      [ref] {
        if (ref) ref->OnClickPlay(1);
      },
      {0.93f, 0.36f, 0.20f, 1.0f}, 70);
  // The leaderboards with a trophy before their names (HOOP-9's on two lines beside it).
  for (engine::Button* board :
       {&MenuButton(canvas, "OnClickRanking", L("RANKING", "ランキング"),
                    Layout::At({0.5f, 0.0f}, {-187, 588}, {366, 115}), call(&TitleController::OnClickRanking),
                    ui::colors::Blue, 46),
        &MenuButton(canvas, "OnClickRankingHoops", L("HOOP-9\nRANKING", "HOOP-9\nランキング"),
                    Layout::At({0.5f, 0.0f}, {187, 588}, {366, 115}),
                    call(&TitleController::OnClickRankingHoops), ui::colors::Blue, 40)}) {
    engine::UiImage& trophy = ui::Image(board->gameObject(), "Trophy",
                                        Layout::At({0.0f, 0.5f}, {58, 4}, {84, 84}), ui::colors::White);
    trophy.texture = ui::TrophyIcon();
    trophy.raycastTarget = false;
    if (auto* caption = board->gameObject().GetComponentInChildren<engine::Text>(true)) {
      auto* rect = caption->GetComponent<engine::RectTransform>();
      rect->anchoredPosition.x = 46.0f;
      rect->sizeDelta.x -= 92.0f;
      // Two lines at their full size rather than one shrunk line.
      if (caption->text.find('\n') != std::string::npos) {
        caption->bestFit = false;
        caption->fontSize = 38;
        caption->lineSpacing = 0.95f;
      }
    }
  }
  MenuButton(canvas, "OnClickTraining", L("TRAINING", "トレーニング"),
             Layout::At({0.5f, 0.0f}, {0, 460}, {740, 105}), call(&TitleController::OnClickTraining),
             {0.16f, 0.62f, 0.46f, 1.0f}, 56);
  MenuButton(canvas, "OnClickSettings", L("SETTINGS", "設定"),
             Layout::At({0.5f, 0.0f}, {-187, 340}, {366, 100}), call(&TitleController::OnClickSettings),
             {0.32f, 0.36f, 0.46f, 1.0f}, 44);
  MenuButton(canvas, "OnClickTovrin", L("MORE GAMES", "その他のゲーム"),
             Layout::At({0.5f, 0.0f}, {187, 340}, {366, 100}), call(&TitleController::OnClickTovrin),
             {0.32f, 0.36f, 0.46f, 1.0f}, 44);

  // Small print between the tickets and the gift; the rare warning under the title's words.
  title.textVersion = ui::Outlined(ui::Label(canvas, "TextVersion", "", 32,
                                            Layout::At({0.5f, 1.0f}, {0, -95}, {300, 60}), {1.0f, 1.0f, 1.0f, 0.8f}),
                                  2.0f);
  title.textNotSaved = ui::Outlined(ui::Label(canvas, "TextNotSaved", "", 30, Layout::Row(1.0f, -528, 84, 40),
                                              {1.0f, 0.84f, 0.30f, 1.0f}),
                                    3.0f);

  // Everything but the shade lives inside the safe area: clear of a notch at the top and of the
  // home bar at the bottom.
  engine::GameObject& safeArea = ui::Node(canvas, "SafeArea", Layout::Fill());
  for (engine::Transform* child : ui::Children(canvas))
    if (&child->gameObject() != &safeArea && child->gameObject().name() != "Shade")
      child->SetParent(&safeArea.transform(), false);
  canvas.AddComponent<TovrinAppTmpl::SetCanvasBounds>().panel =
      safeArea.GetComponent<engine::RectTransform>();

  // The gift's claim panel, over the title's canvas and under the menus' dialogs.
  TimeEventDialog& gift = BuildTimeEventDialog(scene, 40);
  gift.isRewardAdsReady = [] {
    const AdsManager* ads = AdsManager::Instance();
    return ads && ads->IsRewardAdsReady();
  };
  gift.loadReward = [] {
    if (AdsManager* ads = AdsManager::Instance()) ads->LoadReward();
  };
  title.timeEventDialog = gift;
}
