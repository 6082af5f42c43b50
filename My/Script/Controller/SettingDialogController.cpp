/*
 * Runs the settings dialog: volumes, switches, wall choice, display name, ad consent, data reset
 * and gift code. DoStartDialog loads the stored values into the controls and hooks up their
 * callbacks, which write each change back through DataManager. The name and the gift code share
 * one editing pattern: a tap disables the button and hides the label, the end-of-edit handler acts
 * only while that button is disabled, and a reset step restores both. Server answers come back
 * later through callbacks, so the gift code and its value are held in members between request and
 * answer.
 */
#include "My/Script/Controller/SettingDialogController.h"

#include "My/Script/Controller/ConsentFormEnd.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/ConsentManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "My/Script/Manager/WebRequestManager.h"
#include "My/Script/UIParts/SegmentController.h"
#include "My/Script/UIParts/SettingSlider.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8Text.h"

namespace {
std::string ByLanguage(const char* english, const char* japanese) {
  return AppManager::IsJP() ? japanese : english;
}

void PlaySE(SEID id) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(id);
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool on) {
  if (object) object->SetActive(on);
}

void SetActive(engine::Component* component, bool on) {
  if (component) component->gameObject().SetActive(on);
}

ConsentManager* Consent() {
  AppManager* app = AppManager::Instance();
  return app ? app->ConsentMng() : nullptr;
}

// Takes in the Unicode spaces beyond ASCII, among them the full-width space 0x3000 typed with
// Japanese keyboards, so a name made only of those counts as empty.
bool IsWhiteSpace(char32_t c) {
  return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}
}  // namespace

// Counts as UTF-16 does: characters from 0x10000 up take two units, others one. With a limit of 3,
// "ab" followed by an emoji gives "ab", since 2 + 2 passes 3. Cutting stops there, even if a
// later, narrower character would still fit.
std::string SettingDialogController::CutToUtf16Units(const std::string& text, int units) {
  std::string out;
  int used = 0;
  for (char32_t c : engine::DecodeUtf8(text)) {
    const int width = c >= 0x10000 ? 2 : 1;
    // A character of two units that would end past the limit goes whole: half of a surrogate
    // pair is no text at all.
    if (used + width > units) break;
    used += width;
    engine::AppendUtf8(out, c);
  }
  return out;
}

// Works on decoded characters, because a space such as 0x3000 takes several bytes in UTF-8. Text
// of nothing but white space leaves begin equal to end and gives an empty string.
std::string SettingDialogController::TrimWhiteSpace(const std::string& text) {
  const std::vector<char32_t> chars = engine::DecodeUtf8(text);
  std::size_t begin = 0, end = chars.size();
  while (begin < end && IsWhiteSpace(chars[begin])) ++begin;
  while (end > begin && IsWhiteSpace(chars[end - 1])) --end;
  return engine::EncodeUtf8(chars.data() + begin, chars.data() + end);
}

void SettingDialogController::DoStartDialog() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  if (settingSliderSE)
    settingSliderSE->SetInitialValueAndCallback(
        data->SEVolume, engine::BindToLife<float>(*this, [this](float v) { CallbackSEValueChanged(v); }));
  if (settingSliderBGM)
    settingSliderBGM->SetInitialValueAndCallback(
        data->BGMVolume, engine::BindToLife<float>(*this, [this](float v) { CallbackBGMValueChanged(v); }));
  // The switches are sliders too, so a stored bool goes in as 1 or 0 and comes back as a float
  // that the callback compares with 0.5.
  if (settingRewardedAds)
    settingRewardedAds->SetInitialValueAndCallback(
        data->AdsRewardOn ? 1.0f : 0.0f,
        engine::BindToLife<float>(*this, [this](float v) { CallbackRewardAdsValueChanged(v); }));
  if (segWallMat) {
    segWallMat->SetCallbackOnClickSegmentItem(
        engine::BindToLife<int>(*this, [this](int v) { OnSelectWallMaterial(v); }));
    segWallMat->SetSelectedItem(data->WallMaterialFlag);
  }
  ConsentManager* consent = Consent();
  const bool consentButton = consent && consent->IsDisplayConsentButton();
  SetActive(objAdsConsent, consentButton);
  // Exactly one of the consent button and the dummy is active, depending on whether consent
  // applies.
  SetActive(objDummy, !consentButton);
  UpdateNoteOfRewardButton();
  SetActive(objHelpContents, false);
  if (switchTuto)
    switchTuto->SetInitialValueAndCallback(
        data->TutoSwitchOnOff ? 1.0f : 0.0f,
        engine::BindToLife<float>(*this, [this](float v) { CallbackTutoSwitchValueChanged(v); }));

  // Drops the code of an earlier opening and hides the entry area; only a good answer in
  // CallbackGetGiftCode shows it again. Without a user id no request goes out and the area stays
  // hidden.
  giftCode.clear();
  giftValue = 0;
  SetActive(objCodeEntryArea, false);
  AppManager* app = AppManager::Instance();
  if (!data->UserID.empty() && app && app->WebRequest())
    app->WebRequest()->GetGiftCode(data->UserID,
                                   engine::BindToLife<const WebRequestData*>(
                                       *this, [this](const WebRequestData* d) { CallbackGetGiftCode(d); }));

  if (inputFieldYourName) {
    inputFieldYourName->characterLimit = MaxNameLength;
    inputFieldYourName->onEndEdit.AddListener(engine::BindToLife<const std::string&>(
        *this, [this](const std::string& s) { OnYourNameEndEdit(s); }));
  }
  if (inputFieldCodeEntry)
    inputFieldCodeEntry->onEndEdit.AddListener(engine::BindToLife<const std::string&>(
        *this, [this](const std::string& s) { OnCodeEntryEndEdit(s); }));
}

void SettingDialogController::Draw() {
  SetYourName();
}

void SettingDialogController::DoDialogShown() {
  isShown = true;
}

void SettingDialogController::UpdateNoteOfRewardButton() {
  ConsentManager* consent = Consent();
  // The note appears only where the consent button applies and ads cannot be shown at present. It
  // is worked out again after the consent form ends, as the answer may change it.
  SetActive(objNoteOfRewardButton, consent && consent->IsDisplayConsentButton() && !consent->CanShowAds());
}

// ---- Display name ----

std::string SettingDialogController::ShownNameForEmpty() const {
  const DataManager* data = DataManager::Instance();
  if (!data || data->UserID.empty()) return "---";
  try {
    // std::stoi throws on an id that does not start with a number or is too large for an int; the
    // catch turns both into "---".
    return DataManager::DummyUserName(std::stoi(data->UserID));
  } catch (...) {
    return "---";
  }
}

bool SettingDialogController::isEditingName() const {
  return inputFieldYourName && inputFieldYourName->isFocused();
}

void SettingDialogController::SetYourName() {
  const DataManager* data = DataManager::Instance();
  // The field holds a single space while no edit is open; the visible name is the separate label
  // textPlayerName.
  if (inputFieldYourName) inputFieldYourName->SetTextWithoutNotify(" ");
  // Without a user id there is nobody on the server to name yet: the name waits for the id.
  if (btnPlayerName) btnPlayerName->interactable = data && !data->UserID.empty();
  if (textPlayerName) {
    const std::string stored = data ? data->GetPlayerName() : std::string();
    textPlayerName->text = stored.empty() ? ShownNameForEmpty() : stored;
  }
  SetActive(objPlayerNameNote, false);
}

void SettingDialogController::OnClickYourNameForEdit() {
  const DataManager* data = DataManager::Instance();
  if (!data || data->UserID.empty() || !inputFieldYourName || isEditingName()) return;
  // The disabled button doubles as the mark of an open edit that OnYourNameEndEdit checks, so it
  // has to be set before the field is activated.
  if (btnPlayerName) btnPlayerName->interactable = false;
  // Kept to tell at the end whether anything changed. It is the shown text, so it can also be the
  // substitute name from ShownNameForEmpty.
  tmpPrevEditName = textPlayerName ? textPlayerName->text : std::string();
  inputFieldYourName->SetTextWithoutNotify(tmpPrevEditName);
  SetActive(textPlayerName.Get(), false);
  SetActive(objPlayerNameNote, true);
  inputFieldYourName->ActivateInputField();
}

void SettingDialogController::OnYourNameEndEdit(const std::string& s) {
  // The field reports every end of an edit, also the reset to " " in the end step: only an
  // edit opened by a tap on the name counts.
  if (btnPlayerName && btnPlayerName->interactable) return;
  DataManager* data = DataManager::Instance();
  AppManager* app = AppManager::Instance();
  WebRequestManager* web = app ? app->WebRequest() : nullptr;
  // The answer is bound to the life of DataManager, not of this dialog, so a name sent just before
  // the dialog goes away is still handled.
  auto send = [&](const std::string& name) {
    if (!data || !web || data->UserID.empty()) return;
    web->EntryLBName(data->UserID, name,
                     engine::BindToLife<const WebRequestData*>(
                         *data, [data](const WebRequestData* d) { data->CallbackUpdateLBName(d); }));
  };
  // An unchanged text sends nothing, which also keeps a substitute name from being sent as if the
  // player had chosen it.
  if (s != tmpPrevEditName) {
    // Trimming only decides whether the name is empty. A blank name is sent as "" while the label
    // shows the substitute; any other name keeps its outer spaces and is just cut to
    // MaxNameLength.
    if (TrimWhiteSpace(s).empty()) {
      if (textPlayerName) textPlayerName->text = ShownNameForEmpty();
      send("");
    } else {
      const std::string name = CutToUtf16Units(s, MaxNameLength);
      if (textPlayerName) textPlayerName->text = name;
      send(name);
    }
  }
  EndNameEdit();
}

// Runs after changed and unchanged edits alike. Enabling the button again closes the edit, and
// later end-of-edit reports are ignored until the next tap.
void SettingDialogController::EndNameEdit() {
  if (inputFieldYourName) inputFieldYourName->SetTextWithoutNotify(" ");
  if (btnPlayerName) btnPlayerName->interactable = true;
  SetActive(textPlayerName.Get(), true);
  SetActive(objPlayerNameNote, false);
}

// ---- Switches, sliders, wall ----

void SettingDialogController::CallbackSEValueChanged(float value) {
  if (DataManager* data = DataManager::Instance()) data->SetAndSaveSEVolume(value);
  if (SoundManager* sound = SoundManager::Instance()) sound->SetVolumeSE(value);
}

void SettingDialogController::CallbackBGMValueChanged(float value) {
  if (DataManager* data = DataManager::Instance()) data->SetAndSaveBGMVolume(value);
  if (SoundManager* sound = SoundManager::Instance()) sound->SetVolumeBGM(value);
}

void SettingDialogController::CallbackRewardAdsValueChanged(float value) {
  if (DataManager* data = DataManager::Instance()) data->SetAdsReward(value > 0.5f);
  PlaySE(SEID::Ka);
}

void SettingDialogController::CallbackTutoSwitchValueChanged(float value) {
  if (DataManager* data = DataManager::Instance()) data->SetAndSaveTutoSwitchOnOff(value > 0.5f);
  PlaySE(SEID::Ka);
}

void SettingDialogController::OnSelectWallMaterial(int val) {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  data->SetAndSaveWallMaterialFlag(val);
  PlaySE(SEID::Ka);
  // The hook takes no argument, so the new flag is stored before it is called. It may be unset,
  // hence the check.
  if (data->CallWallMatChange) data->CallWallMatChange();
}

// ---- Help, consent, initialise, close ----

void SettingDialogController::OnClickHelp() {
  PlaySE(SEID::ButtonOn);
  SetActive(objHelpContents, true);
  SetActive(objSettingDialog, false);
}

void SettingDialogController::OnClickHelpClose() {
  PlaySE(SEID::ButtonBack);
  SetActive(objHelpContents, false);
  SetActive(objSettingDialog, true);
}

void SettingDialogController::OnClickAdsConsent() {
  if (ConsentManager* consent = Consent()) {
    // Set before ShowForm, so the callback is in place however soon the form ends.
    consent->callbackConsentFormEnd = engine::BindToLife<>(*this, [this] { CallbackConsentFormEnd(); });
    consent->ShowForm();
  }
  PlaySE(SEID::ButtonOn);
}

void SettingDialogController::CallbackConsentFormEnd() {
  UpdateNoteOfRewardButton();
  ApplyConsentFormEnd();
}

// Nothing is erased by the tap itself: the reset sits in the callback of the dialog's confirm
// button, while cancelling only plays a sound. After a reset the data is written to disk at once
// and the settings dialog closes.
void SettingDialogController::OnClickDataInitialize() {
  PlaySE(SEID::ButtonOn);
  AppManager* app = AppManager::Instance();
  if (!app) return;
  app->ShowCommonMessageDialog(
      ByLanguage("Do you really want to initialize your records?\nThe tickets you hold are kept.",
                 "記録を初期化しますか？\n所持しているチケットはそのまま残ります。"),
      ByLanguage("Cancel", "キャンセル"), false, [] { PlaySE(SEID::ButtonBack); },
      ByLanguage("Confirmation", "データ初期化確認"), ByLanguage("Initialize", "初期化する"), true,
      engine::BindToLife<>(*this, [this] {
        PlaySE(SEID::GoalIn);
        if (DataManager* data = DataManager::Instance()) {
          data->InitializeData();
          data->SaveDataToDisk();
        }
        HideDialog();
      }));
}

void SettingDialogController::OnClickClose() {
  PlaySE(SEID::ButtonBack);
  // Writes the data to disk before the dialog is hidden.
  if (DataManager* data = DataManager::Instance()) data->SaveDataToDisk();
  HideDialog();
}

// ---- Gift code ----

void SettingDialogController::CallbackGetGiftCode(const WebRequestData* data) {
  if (!data || data->errcd != 0) return;
  giftCode = data->code;
  giftValue = data->val;
  // Entry is offered only for a code that is worth something: a code with a value of 0 leaves the
  // area hidden.
  SetActive(objCodeEntryArea, !giftCode.empty() && giftValue > 0);
}

void SettingDialogController::OnClickCodeEntryForEdit() {
  if (!inputFieldCodeEntry || inputFieldCodeEntry->isFocused()) return;
  // Marks the entry as open for OnCodeEntryEndEdit, the same way as the name button does.
  if (btnCodeEntry) btnCodeEntry->interactable = false;
  inputFieldCodeEntry->SetTextWithoutNotify("");
  SetActive(textCodeEntry.Get(), false);
  inputFieldCodeEntry->ActivateInputField();
}

void SettingDialogController::OnCodeEntryEndEdit(const std::string& s) {
  if (btnCodeEntry && btnCodeEntry->interactable) return;
  // Spaces around a typed or pasted code are forgiven, but the comparison itself is exact,
  // including upper and lower case.
  const std::string code = TrimWhiteSpace(s);
  // The check for an empty giftCode keeps an empty entry from matching when no code has been
  // received. A match pays nothing yet: the tickets wait for the server's answer in
  // CallbackUpdateGiftFin.
  if (!giftCode.empty() && code == giftCode) {
    AppManager* app = AppManager::Instance();
    const DataManager* data = DataManager::Instance();
    if (app && app->WebRequest() && data)
      app->WebRequest()->UpdateGiftFin(
          data->UserID, engine::BindToLife<const WebRequestData*>(
                            *this, [this](const WebRequestData* d) { CallbackUpdateGiftFin(d); }));
    return;
  }
  if (code.empty()) {
    ResetCodeEntry();
    return;
  }
  // The entry is reset by the message's button callback, so the wrong code stays in the field
  // until the message is answered.
  if (AppManager* app = AppManager::Instance())
    app->ShowCommonMessageDialog(ByLanguage("Incorrect Code", "コードが違います"), "OK", false,
                                 engine::BindToLife<>(*this, [this] { ResetCodeEntry(); }), "", "", false,
                                 nullptr);
}

// Pays the gift once the server has accepted it. The value is used for the wallet and the message
// first and cleared last; clearing it earlier would pay and announce 0 tickets.
void SettingDialogController::CallbackUpdateGiftFin(const WebRequestData* data) {
  if (!data || data->errcd != 0) {
    ShowServerError();
    return;
  }
  DataManager* dataManager = DataManager::Instance();
  if (dataManager) dataManager->AddTicketFree(giftValue);
  std::string msg = ByLanguage("Obtained {0} tickets!", "チケット {0}枚　獲得しました！");
  // Swaps the three characters "{0}" for the number, so a value of 5 gives "Obtained 5 tickets!".
  // Each translation must contain "{0}": without it find returns npos and replace throws.
  msg.replace(msg.find("{0}"), 3, std::to_string(giftValue));
  if (AppManager* app = AppManager::Instance()) app->ShowCommonMessageDialog(msg);
  ResetCodeEntry();
  giftCode.clear();
  giftValue = 0;
  SetActive(objCodeEntryArea, false);
}

// Leaves giftCode and giftValue as they are, so the same code can be entered again after a
// failure.
void SettingDialogController::ShowServerError() {
  if (AppManager* app = AppManager::Instance())
    app->ShowCommonMessageDialog(ByLanguage("Server Error", "サーバーエラー"));
  ResetCodeEntry();
}

// Brings the code entry back to its resting state; the enabled button makes OnCodeEntryEndEdit
// ignore reports until the next tap.
void SettingDialogController::ResetCodeEntry() {
  if (inputFieldCodeEntry) inputFieldCodeEntry->SetTextWithoutNotify("");
  if (btnCodeEntry) btnCodeEntry->interactable = true;
  SetActive(textCodeEntry.Get(), true);
}
