// "CannotPlay": why no game starts without consent to ads, and the ways to change that.
#include "My/Scenes/Scenes.h"
#include "My/Script/Controller/CannotPlayDialogController.h"
#include "My/Script/UiKit/DialogFrame.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

using ui::Layout;

// Puts the controller on the dialog's canvas, attaches it to the frame and fills the panel with
// the explanation and two buttons. The controller has to exist before the buttons, because the
// handler of each one is bound to it. Every tap, closing included, ends in a controller method;
// nothing here reads or changes the consent itself.
void BuildCannotPlayDialogScene(engine::Scene& scene) {
  ui::DialogFrame frame =
      ui::BuildDialogFrame(scene, "CannotPlayCanvas", ui::L("CANNOT PLAY", "プレイできません"), {940, 1240});
  auto& dialog = frame.canvas->AddComponent<CannotPlayDialogController>();
  ui::AttachDialog(frame, dialog);
  // Takes a pointer to a controller method, so that all three buttons are bound in the same way.
  // The lambda is called only while the scene is being built, so it can hold dialog by reference;
  // what the buttons keep is the result of ui::Handler.
  auto call = [&dialog](void (CannotPlayDialogController::*handler)()) {
    return ui::Handler(dialog, handler);
  };
  ui::DialogCloseButton(frame, call(&CannotPlayDialogController::OnClickClose));

  engine::GameObject& panel = *frame.panel;
  engine::Text& text = ui::Label(
      panel, "Explanation",
      ui::L("Brondel is free because it shows ads. In your region ads need your consent, and with "
            "the choices you made no ad at all may be shown, so a game cannot start.\n\n"
            "You can allow ads that are not personalised: they use no data about you beyond what "
            "is needed to show them. Open the consent form to change your choice.",
            "ブロンデルは広告を表示することで無料で遊べます。お住まいの地域では広告の表示に同意が"
            "必要ですが、現在の選択では広告を一切表示できないため、ゲームを開始できません。\n\n"
            "パーソナライズされていない広告を許可することもできます。この広告は表示に必要な範囲"
            "を超えてあなたのデータを使いません。同意フォームを開いて選択を変更してください。"),
      42, Layout::At({0.5f, 1.0f}, {0, -495}, {820, 580}), ui::colors::White, engine::TextAnchor::UpperLeft);
  text.lineSpacing = 1.15f;
  // The two languages fill the 820 by 580 box differently, so the size may shrink from 42, but not
  // below 28.
  text.bestFit = true;
  text.bestFitMinSize = 28;

  ui::Button(panel, "OnClickNonPersonalInfo",
             ui::L("ABOUT NON-PERSONALISED ADS", "パーソナライズされていない広告について"),
             Layout::At({0.5f, 0.0f}, {0, 330}, {800, 130}),
             call(&CannotPlayDialogController::OnClickNonPersonalInfo), ui::colors::Blue, 40);
  ui::Button(panel, "OnClickAdsConsent", ui::L("CONSENT FORM", "同意フォームを開く"),
             Layout::At({0.5f, 0.0f}, {0, 160}, {800, 140}),
             call(&CannotPlayDialogController::OnClickAdsConsent), ui::colors::Orange, 52);
}
