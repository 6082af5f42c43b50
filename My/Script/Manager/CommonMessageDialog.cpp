#include "My/Script/Manager/CommonMessageDialog.h"

#include "My/Script/Util/CanvasFade.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

void CommonMessageDialog::Start() {
  isStarted = true;
  Show();
}

void CommonMessageDialog::ShowDialog(const std::string& msg, const std::string& button1, bool isStrong1,
                                     std::function<void()> callback1, const std::string& title,
                                     const std::string& button2, bool isStrong2,
                                     std::function<void()> callback2) {
  sMsg = msg;
  sButton1 = button1;
  isStrongBtn1 = isStrong1;
  callbackButton1 = std::move(callback1);
  sTitle = title;
  sButton2 = button2;
  isStrongBtn2 = isStrong2;
  callbackButton2 = std::move(callback2);
  // A request made before Start is only stored; Start then shows it. A later request replaces the
  // stored one and replays the pop-in.
  if (isStarted) Show();
}

namespace {
// Centre of a button of a pair (or of the lone one), in the button row's units.
constexpr float PairOffset = 205.0f;

void Place(engine::GameObject* button, float x, engine::Button::KeyRole role) {
  if (!button) return;
  button->SetActive(true);
  if (auto* rect = button->GetComponent<engine::RectTransform>()) rect->anchoredPosition = {x, 0.0f};
  if (auto* b = button->GetComponent<engine::Button>()) b->keyRole = role;
}
}  // namespace

void CommonMessageDialog::FitToTitle(bool titled) {
  auto* message = textMsg ? textMsg->GetComponent<engine::RectTransform>() : nullptr;
  if (!rectDialog || !message) return;
  if (!measured_) {
    fullHeight_ = rectDialog->sizeDelta.y;
    messageY_ = message->anchorMin.y;
    measured_ = true;
  }
  // Without a title the plate closes up over its place; the message keeps its distance from the
  // buttons, in the middle of what is left above them.
  const float height = titled ? fullHeight_ : fullHeight_ - TitleRoom;
  rectDialog->sizeDelta.y = height;
  const float centre = titled ? messageY_ * fullHeight_ : messageY_ * fullHeight_ - TitleRoom * 0.5f;
  message->anchorMin.y = message->anchorMax.y = centre / height;
}

void CommonMessageDialog::Fill() {
  for (auto* o : {objButton1.Get(), objButton2.Get(), objButtonRed1.Get(), objButtonRed2.Get()})
    if (o) o->SetActive(false);
  if (textTitle) {
    textTitle->text = sTitle;
    textTitle->gameObject().SetActive(!sTitle.empty());
  }
  if (textMsg) textMsg->text = sMsg;
  FitToTitle(!sTitle.empty());
  auto label = [](engine::Ref<engine::Text>& t, const std::string& s) {
    if (t) t->text = s;
  };
  using Role = engine::Button::KeyRole;
  if (sButton2.empty()) {
    // One button: always the normal one, and every key answers it.
    label(textButton1, sButton1);
    Place(objButton1.Get(), 0.0f, Role::SubmitAndCancel);
    return;
  }
  label(textButton1, sButton1);
  label(textButtonRed1, sButton1);
  label(textButton2, sButton2);
  label(textButtonRed2, sButton2);
  // A red button destroys something (the records): the keys press the other one, so no key
  // press ever does what only a deliberate tap should. Without one, the first is the way back.
  Role role1 = Role::Cancel, role2 = Role::Submit;
  if (isStrongBtn1 != isStrongBtn2) {
    role1 = isStrongBtn1 ? Role::None : Role::SubmitAndCancel;
    role2 = isStrongBtn2 ? Role::None : Role::SubmitAndCancel;
  }
  Place(isStrongBtn1 ? objButtonRed1.Get() : objButton1.Get(), -PairOffset, role1);
  Place(isStrongBtn2 ? objButtonRed2.Get() : objButton2.Get(), PairOffset, role2);
}

void CommonMessageDialog::SetButtonsInput(bool on) {
  if (canvGpButtons) canvGpButtons->interactable = on;
}

void CommonMessageDialog::Show() {
  Fill();
  if (canvGpBG) {
    canvGpBG->alpha = 0.0f;
    canvGpBG->gameObject().SetActive(true);
    FadeCanvasGroup(*canvGpBG, 1.0f, 0.2, true);
  }
  SetButtonsInput(false);
  if (rectDialog) {
    engine::Transform& t = rectDialog->transform();
    t.SetLocalScale(glm::vec3(0.0f));
    engine::Engine::Current()
        .tweens()
        .Scale(t, glm::vec3(1.0f), 0.4)
        .SetEase(engine::Ease::OutBack)
        .SetUpdate(true)
        .OnComplete(engine::BindToLife<>(*this, [this] { SetButtonsInput(true); }));
  } else {
    // With no rectangle to scale there is no tween to complete, so input must be turned on here or
    // the buttons would stay dead.
    SetButtonsInput(true);
  }
}

void CommonMessageDialog::HideDialog() {
  SetButtonsInput(false);
  if (canvGpBG) FadeCanvasGroup(*canvGpBG, 0.0f, 0.2, true);
  auto done = engine::BindToLife<>(*this, [this] {
    // The background object stays active until the 0.4 shrink is over, although its own fade takes
    // only 0.2.
    if (canvGpBG) canvGpBG->gameObject().SetActive(false);
  });
  if (rectDialog) {
    engine::Engine::Current()
        .tweens()
        .Scale(rectDialog->transform(), glm::vec3(0.0f), 0.4)
        .SetUpdate(true)
        .OnComplete(done);
  } else {
    done();
  }
}

void CommonMessageDialog::OnClickButton1() {
  // Calling an empty std::function throws, so a button without a callback skips this step and just
  // closes the dialog.
  if (callbackButton1) callbackButton1();
  HideDialog();
}

void CommonMessageDialog::OnClickButton2() {
  if (callbackButton2) callbackButton2();
  HideDialog();
}
