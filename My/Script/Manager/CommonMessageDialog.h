#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
class RectTransform;
class Text;
class GameObject;
}  // namespace engine

// The shared message dialog of the base scene: a title, a message and one or two buttons, each
// normal or red. It pops in on real time; its buttons ignore presses until the pop-in ends.
class CommonMessageDialog : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> canvGpBG;
  engine::Ref<engine::RectTransform> rectDialog;
  engine::Ref<engine::Text> textTitle, textMsg;
  engine::Ref<engine::Text> textButton1, textButton2, textButtonRed1, textButtonRed2;
  engine::Ref<engine::GameObject> objButton1, objButton2, objButtonRed1, objButtonRed2;
  engine::Ref<engine::CanvasGroup> canvGpButtons;
  bool isStarted = false;
  std::function<void()> callbackButton1, callbackButton2;
  std::string sTitle, sMsg, sButton1, sButton2;
  bool isStrongBtn1 = false, isStrongBtn2 = false;

  void Start() override;
  void ShowDialog(const std::string& msg, const std::string& button1, bool isStrong1,
                  std::function<void()> callback1, const std::string& title, const std::string& button2,
                  bool isStrong2, std::function<void()> callback2);
  void HideDialog();
  void OnClickButton1();
  void OnClickButton2();

 private:
  static constexpr float TitleRoom = 140.0f;  // what the title takes at the plate's top
  void FitToTitle(bool titled);
  float fullHeight_ = 0.0f, messageY_ = 0.0f;
  bool measured_ = false;
  void Fill();
  void Show();
  void SetButtonsInput(bool on);
};
