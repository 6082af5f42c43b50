#include "My/Scenes/TutorialOverlay.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "My/Script/Controller/CourseGameLink.h"
#include "My/Script/Controller/Pause.h"
#include "My/Script/Controller/TutorialController.h"
#include "My/Script/UIParts/PartWidgets.h"
#include "My/Script/UIParts/SettingSlider.h"
#include "My/Script/UiKit/DialogFrame.h"
#include "My/Script/UiKit/UiBuilder.h"
#include "My/Script/UiKit/WidgetBuilders.h"
#include "engine/core/GameObject.h"
#include "engine/core/Image.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

using ui::Layout;

namespace {

// A pointing hand in white with a soft dark rim, its fingertip at the top centre of the picture.
engine::TexturePtr FingerTexture() {
  constexpr int w = 128, h = 192;
  engine::Image image(w, h, 4);
  // Signed distance to an upright pill. The nearest point on the centre line is found by clamping
  // y between the two cap centres, then r is taken off. The pointing finger, from 4 to 120 with r
  // = 17, has its centre line from 21 to 103. The pill must be at least 2r tall, or the clamp
  // bounds would cross.
  auto capsule = [](float x, float y, float cx, float top, float bottom, float r) {
    const float cy = std::clamp(y, top + r, bottom - r);
    return std::hypot(x - cx, y - cy) - r;  // < 0 inside
  };
  // Distance to the box shrunk by r, less r, which rounds the corners. Within the shrunk box both
  // dx and dy are 0, so the result stays at -r however deep the point lies.
  auto roundedBox = [](float x, float y, float x0, float y0, float x1, float y1, float r) {
    const float dx = std::max({x0 + r - x, 0.0f, x - (x1 - r)});
    const float dy = std::max({y0 + r - y, 0.0f, y - (y1 - r)});
    return std::hypot(dx, dy) - r;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      // Taking the smallest distance joins the shapes into one outline, so the rim follows the
      // whole hand and not each part. The nail is kept out of d because it changes only the shade.
      float d = capsule(fx, fy, 64, 4, 120, 17);                  // the pointing finger
      d = std::min(d, roundedBox(fx, fy, 30, 84, 112, 186, 26));  // the palm and curled fingers
      d = std::min(d, capsule(fx, fy, 24, 96, 150, 13));          // the thumb
      const float nail = roundedBox(fx, fy, 54, 12, 74, 34, 8);
      std::uint8_t* p = image.Pixel(x, y);
      // Coverage falls from 1 to 0 over one pixel across the outline: d = -0.5 gives 1, d = 0
      // gives 0.5 and d = 0.5 gives 0.
      const float inside = std::clamp(0.5f - d, 0.0f, 1.0f);
      // The rim is a band centred 2 pixels inside the outline. It is full from d = -5.5 to 1.5 and
      // gone at -6.5 and 2.5, so it reaches slightly past the hand.
      const float rim = std::clamp(4.5f - std::abs(d + 2.0f), 0.0f, 1.0f);
      const float shade = nail < 0 ? 0.86f : 1.0f - 0.12f * fy / h;
      // This colour is already weighted by coverage. The next step divides by the same coverage
      // that goes into alpha, so soft edges keep their true colour instead of being darkened
      // twice. The 1e-3 floor avoids dividing by zero where the pixel is clear.
      const float v = (inside * (1 - rim) * shade + rim * 0.18f);
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(
          std::clamp(v / std::max(inside + rim * (1 - inside), 1e-3f), 0.0f, 1.0f) * 255);
      // Alpha tops out at 235 of 255, so a little of the scene shows through even the solid parts
      // of the hand.
      p[3] = static_cast<std::uint8_t>(std::clamp(inside + rim * (1 - inside), 0.0f, 1.0f) * 235);
    }
  return std::make_shared<engine::Texture>(std::move(image));
}

engine::GameObject& Note(engine::GameObject& parent, const std::string& name, const std::string& title,
                         const std::string& body, const Layout& layout) {
  engine::UiImage& plate = ui::Image(parent, name, layout, {0.04f, 0.06f, 0.14f, 0.72f});
  plate.raycastTarget = false;
  engine::Text& t =
      ui::Label(plate.gameObject(), "Title", title, 46, Layout::Row(1.0f, -40, 60, 20), ui::colors::Gold);
  t.bold = true;
  engine::Text& b = ui::Label(plate.gameObject(), "Body", body, 34, Layout::Fill(20.0f), ui::colors::White,
                              engine::TextAnchor::LowerCenter);
  b.bestFit = true;
  b.bestFitMinSize = 24;
  return plate.gameObject();
}

}  // namespace

TutorialController& BuildTutorialOverlay(engine::GameObject& canvas) {
  engine::GameObject& area = ui::Node(canvas, "TutorialArea", Layout::Fill());
  auto& tutorial = area.AddComponent<TutorialController>();
  tutorial.rectTutorialArea = area.GetComponent<engine::RectTransform>();

  // The notes keep to the sides: the middle of the screen, from the ball up to the hoop, is
  // where the finger shows the swipe and where the player's own finger goes.
  tutorial.objHelpHeight =
      Note(area, "HelpHeight", ui::L("HEIGHT", "高さ"),
           ui::L("Let go higher up the screen for a higher throw.", "上ではなすほど\n高く飛びます。"),
           Layout::At({0.0f, 0.5f}, {180, -330}, {330, 270}));
  tutorial.objHelpPower =
      Note(area, "HelpPower", ui::L("POWER", "強さ"),
           ui::L("Flick faster to throw farther.", "速くはじくほど\n遠くへ飛びます。"),
           Layout::At({1.0f, 0.5f}, {-180, -330}, {330, 270}));

  // The finger's tip is its pivot: positions put the tip on the point.
  engine::UiImage& finger =
      ui::Image(area, "Finger", Layout::At({0.5f, 0.5f}, {0, 0}, {190, 285}), ui::colors::White);
  finger.texture = FingerTexture();
  finger.raycastTarget = false;
  auto* rect = finger.GetComponent<engine::RectTransform>();
  rect->pivot = {0.5f, 1.0f};
  ui::Group(finger.gameObject()).blocksRaycasts = false;
  tutorial.rectFingerPosition = rect;

  // The help switch sits under the score bar, where the thumb does not reach for the ball.
  // It keeps to the right edge, clear of the combo pop-up that floats left of it, with a gap
  // between its caption and the switch.
  engine::GameObject& switchArea =
      ui::Node(area, "SwitchHelpArea", Layout::At({1.0f, 1.0f}, {-165, -420}, {300, 90}));
  engine::Text& caption = ui::Label(switchArea, "Caption", ui::L("HELP", "ヘルプ"), 36,
                                    Layout::At({0.0f, 0.5f}, {70, 0}, {140, 70}), ui::colors::White,
                                    engine::TextAnchor::MiddleRight);
  caption.bold = true;
  caption.wrap = false;
  caption.bestFit = true;
  caption.bestFitMinSize = 24;
  caption.outline = true;
  tutorial.switchHelp = ui::Switch(switchArea, "SwitchHelp", Layout::At({1.0f, 0.5f}, {-70, 0}, {140, 64}));
  tutorial.objSwitchHelpArea = switchArea;
  area.SetActive(true);
  return tutorial;
}

void AttachTutorialToPause(TutorialController& tutorial, Pause& pause) {
  pause.tutorialCtrl = LinkTutorial(tutorial);
  engine::GameObject* root = &pause.gameObject();
  engine::Transform* dialog = root->transform().Find("PauseDialog");
  if (!dialog) return;
  tutorial.rectPauseButtons = dialog->gameObject().GetComponent<engine::RectTransform>();
  tutorial.anchPauseButtonsInTuto = tutorial.rectPauseButtons->anchoredPosition + glm::vec2(0.0f, -250.0f);

  // What a goal is worth, for a player who has just learned to throw.
  engine::UiImage& list = ui::Image(*root, "ScoreList", Layout::At({0.5f, 1.0f}, {0, -235}, {880, 330}),
                                    {0.09f, 0.14f, 0.29f, 0.97f});
  engine::GameObject& l = list.gameObject();
  ui::Image(l, "TopBand", Layout::Row(1.0f, -6, 12), ui::colors::Gold);
  struct Row {
    const char *en, *jp, *value, *valueJp;
  } rows[] = {{"Goal", "ゴール", "100", "100"},
              {"Swish", "スウィッシュ", "x3", "x3"},
              {"Colour ball", "カラーボール", "x2", "x2"},
              {"Combo", "コンボ", "+50% each", "1回ごと+50%"}};
  for (int i = 0; i < 4; ++i) {
    const float y = -70.0f - 66.0f * i;
    ui::Label(l, std::string("Name") + std::to_string(i), ui::L(rows[i].en, rows[i].jp), 42,
              Layout::At({0.0f, 1.0f}, {260, y}, {440, 60}), ui::colors::White,
              engine::TextAnchor::MiddleLeft);
    ui::Label(l, std::string("Value") + std::to_string(i), ui::L(rows[i].value, rows[i].valueJp), 42,
              Layout::At({1.0f, 1.0f}, {-220, y}, {360, 60}), ui::colors::Gold,
              engine::TextAnchor::MiddleRight);
  }
  tutorial.objScoreList = l;
}
