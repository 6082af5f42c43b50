// "Base": the objects that live for the whole run.
#include "My/Scenes/Scenes.h"
#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/AdsMng/AdsNetworkA.h"
#include "My/Script/AdsMng/AdsNetworkB.h"
#include "My/Script/AdsMng/AdsNetworkC.h"
#include "My/Script/Controller/StageFlow.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/CommonMessageDialog.h"
#include "My/Script/Manager/ConsentManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/LogManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/Manager/WebConfig.h"
#include "My/Script/Manager/ReplayUploader.h"
#include "My/Script/Manager/WebRequestManager.h"
#include "My/Script/UiKit/UiBuilder.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

namespace {
using ui::Layout;

// Builds the dialog's objects and wires them into its component, which is returned by reference
// and stays owned by the canvas object. Title, message and button captions start out empty, to be
// filled in when a message is shown.
CommonMessageDialog& BuildMessageDialog(engine::Scene& scene) {
  engine::GameObject& canvas = ui::Canvas(scene, "CommonMessageDialog", 90);
  auto& dialog = canvas.AddComponent<CommonMessageDialog>();

  engine::UiImage& bg = ui::Image(canvas, "BG", Layout::Fill(), ui::colors::Dim);
  // The panel is created as a child of this background, so the group set here spans the dimming
  // and the panel together. The buttons get a second group of their own below, which lets them be
  // handled apart from the rest.
  dialog.canvGpBG = ui::Group(bg.gameObject());
  engine::GameObject& bgObject = bg.gameObject();

  engine::UiImage& panel =
      ui::Image(bgObject, "Dialog", Layout::At({0.5f, 0.5f}, {0, 0}, {900, 760}), ui::colors::Panel);
  dialog.rectDialog = panel.GetComponent<engine::RectTransform>();
  engine::GameObject& p = panel.gameObject();
  dialog.textTitle = ui::Label(p, "Title", "", 60, Layout::Row(1.0f, -90, 100, 40), ui::colors::Gold);
  dialog.textMsg = ui::Label(p, "Message", "", 46, Layout::At({0.5f, 0.55f}, {0, 0}, {800, 360}));

  engine::GameObject& buttons = ui::Node(p, "Buttons", Layout::Row(0.0f, 110, 150, 40));
  dialog.canvGpButtons = ui::Group(buttons);
  // Creates one button whose press calls the given member function on the dialog. The click
  // handler keeps a Ref and tests it on each press, so a press after the dialog is gone does
  // nothing. `handler` serves just as the object's name; the function really called is `press`,
  // and the two must be kept in step by hand.
  auto make = [&](const char* handler, bool red, float x, float width, void (CommonMessageDialog::*press)()) {
    engine::Ref<CommonMessageDialog> ref(dialog);
    engine::Button& b = ui::Button(
        buttons, handler, "", Layout::At({0.5f, 0.5f}, {x, 0}, {width, 130}),
        [ref, press] {
          if (ref) (ref.Get()->*press)();
        },
        red ? ui::colors::Red : ui::colors::Blue);
    return &b;
  };
  // Where each shows is the dialog's to say: a lone button takes the middle, a pair sits side
  // by side whatever their styles.
  engine::Button* b1 = make("OnClickButton1", false, 0, 380, &CommonMessageDialog::OnClickButton1);
  // The red twin shares both name and handler with the blue one, so the dialog reacts alike
  // whichever style is showing. Looking a button up by name would therefore be ambiguous, which is
  // why the references are stored below.
  engine::Button* r1 = make("OnClickButton1", true, 0, 380, &CommonMessageDialog::OnClickButton1);
  engine::Button* b2 = make("OnClickButton2", false, 0, 380, &CommonMessageDialog::OnClickButton2);
  engine::Button* r2 = make("OnClickButton2", true, 0, 380, &CommonMessageDialog::OnClickButton2);
  dialog.objButton1 = b1->gameObject();
  dialog.objButtonRed1 = r1->gameObject();
  dialog.objButton2 = b2->gameObject();
  dialog.objButtonRed2 = r2->gameObject();
  // Relies on the caption being the button's first child and carrying the Text component. If
  // ui::Button placed another child before it, the four caption references would point at the
  // wrong object.
  auto label = [](engine::Button* b) {
    return engine::Ref<engine::Text>(
        b->gameObject().transform().GetChild(0).gameObject().GetComponent<engine::Text>());
  };
  dialog.textButton1 = label(b1);
  dialog.textButtonRed1 = label(r1);
  dialog.textButton2 = label(b2);
  dialog.textButtonRed2 = label(r2);
  return dialog;
}
// The ad manager with its three networks, and the invisible placeholder that places the
// rectangle ad in its own slot at the bottom of the safe area, which the pause and result panels
// leave free.
void BuildAdsManager(engine::Scene& scene) {
  // The manager and its three networks sit on the same object. The reference to the manager is
  // used again after the networks have been added, so adding components must not move existing
  // ones.
  engine::GameObject& canvas = ui::Canvas(scene, "AdsManager", 0, false);
  auto& ads = canvas.AddComponent<AdsManager>();
  canvas.AddComponent<AdsNetworkA>();
  canvas.AddComponent<AdsNetworkB>();
  canvas.AddComponent<AdsNetworkC>();
  // Has no image of its own; the manager receives just its RectTransform, so moving this node is
  // how the rectangle ad's place is changed.
  engine::GameObject& placeholder = ui::Node(canvas, "RectAdsScaler", ui::RectAdSlot());
  ui::KeepAboveHomeBar(placeholder);
  ads.rectAdsScaler = placeholder.GetComponent<engine::RectTransform>();
}
}  // namespace

void BuildBaseScene(engine::Scene& scene) {
  engine::GameObject& app = scene.CreateObject("AppManager");
  app.AddComponent<WebRequestManager>();
  app.AddComponent<ReplayUploader>();
  app.AddComponent<WebConfig>();
  app.AddComponent<ConsentManager>();
  // Kept by reference because two of its fields, the fade group and the message dialog, can be set
  // only after their canvases are built further down.
  auto& appManager = app.AddComponent<AppManager>();

  engine::GameObject& data = scene.CreateObject("DataManager");
  data.AddComponent<LogManager>();
  data.AddComponent<DataManager>();
  data.AddComponent<StageFlow>();

  scene.CreateObject("SoundManager").AddComponent<SoundManager>();

  BuildAdsManager(scene);

  // The black layer of every scene change; while it shows it catches all touches.
  engine::GameObject& fadeCanvas = ui::Canvas(scene, "FadeCanvas", 100);
  engine::UiImage& fade = ui::Image(fadeCanvas, "FadeLayer", Layout::Fill(), ui::colors::Black);
  // The group goes straight to AppManager, which can then control the black layer without
  // searching for it by name.
  appManager.canvGpFade = ui::Group(fade.gameObject());

  appManager.commonMsgDlg = BuildMessageDialog(scene);
}
