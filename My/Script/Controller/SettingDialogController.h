#pragma once

#include <string>

#include "My/Script/Controller/DialogBaseController.h"
#include "My/Script/DataClass/WebRequestData.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class Text;
}  // namespace engine
class SegmentController;
class SettingSlider;

// The settings dialog: volumes, the rewarded-ads and tutorial switches, the wall look, the
// display name, a gift code the server offers, the help pages, the consent form and the data
// initialise. Every change is stored the moment it is made.
class SettingDialogController : public DialogBaseController {
 public:
  // Display names are counted in UTF-16 units, as the leaderboard server counts them.
  static constexpr int MaxNameLength = 16;

  engine::Ref<SettingSlider> settingSliderSE, settingSliderBGM;
  engine::Ref<SettingSlider> settingRewardedAds;
  engine::Ref<SettingSlider> switchTuto;
  engine::Ref<SegmentController> segWallMat;
  engine::Ref<engine::Text> textPlayerName;
  engine::Ref<engine::Button> btnPlayerName;
  engine::Ref<engine::InputField> inputFieldYourName;
  engine::Ref<engine::GameObject> objPlayerNameNote;
  engine::Ref<engine::GameObject> objAdsConsent, objDummy;
  engine::Ref<engine::GameObject> objNoteOfRewardButton;
  engine::Ref<engine::GameObject> objSettingDialog, objHelpContents;
  engine::Ref<engine::GameObject> objCodeEntryArea;
  engine::Ref<engine::Text> textCodeEntry;
  engine::Ref<engine::Button> btnCodeEntry;
  engine::Ref<engine::InputField> inputFieldCodeEntry;

  bool isShown = false;
  std::string giftCode;
  int giftValue = 0;
  std::string tmpPrevEditName;

  void DoStartDialog() override;
  void Draw() override;
  void DoDialogShown() override;

  void OnClickYourNameForEdit();
  void OnYourNameEndEdit(const std::string& s);
  void OnSelectWallMaterial(int val);
  void OnClickHelp();
  void OnClickHelpClose();
  void OnClickAdsConsent();
  void OnClickDataInitialize();
  void OnClickClose();
  void OnClickCodeEntryForEdit();
  void OnCodeEntryEndEdit(const std::string& s);

  void CallbackSEValueChanged(float value);
  void CallbackBGMValueChanged(float value);
  void CallbackRewardAdsValueChanged(float value);
  void CallbackTutoSwitchValueChanged(float value);
  void CallbackConsentFormEnd();
  void CallbackGetGiftCode(const WebRequestData* data);
  void CallbackUpdateGiftFin(const WebRequestData* data);

  // The first `units` UTF-16 units of `text`, never splitting a character in two.
  static std::string CutToUtf16Units(const std::string& text, int units);
  // `text` without leading and trailing white space (ASCII, no-break and ideographic spaces).
  static std::string TrimWhiteSpace(const std::string& text);
  bool isEditingName() const;

 private:
  void SetYourName();
  std::string ShownNameForEmpty() const;
  void UpdateNoteOfRewardButton();
  void ResetCodeEntry();
  void ShowServerError();
  void EndNameEdit();
};
