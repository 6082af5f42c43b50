/*
 * Handles the dialog's buttons: a web page, the consent form and closing. The end of the form and
 * the close button both pass through SaveAndHide, so data is saved before the fade-out starts.
 */
#include "My/Script/Controller/CannotPlayDialogController.h"

#include "My/Script/Controller/ConsentFormEnd.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/BuildSettings.h"
#include "My/Script/Manager/ConsentManager.h"
#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/SoundManager.h"
#include "engine/platform/PlatformServices.h"

// Start begins the fade with these values. The panel is fully visible after 0.05 + 0.25 = 0.3 s,
// the background after 0.2 s.
void CannotPlayDialogController::Awake() {
  timeShowBG = 0.2f;
  timeShowDialog = 0.25f;
  timeShowDialogDelay = 0.05f;
  timeHideDialog = 0.25f;
  timeHideBG = 0.2f;
  timeHideBGDelay = 0.05f;
}

void CannotPlayDialogController::OnClickNonPersonalInfo() {
  if (engine::PlatformServices* platform = engine::PlatformServices::Current())
    platform->browser.Open(BuildSettings::Current().URLNonPersonalizedAds);
}

void CannotPlayDialogController::OnClickAdsConsent() {
  AppManager* app = AppManager::Instance();
  if (ConsentManager* consent = app ? app->ConsentMng() : nullptr) {
    // Set before ShowForm, so even a form that ends at once finds it. The lambda holds a bare
    // this, hence the binding to the dialog's life.
    consent->callbackConsentFormEnd = engine::BindToLife<>(*this, [this] { CallbackConsentFormEnd(); });
    consent->ShowForm();
  }
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::ButtonOn);
}

void CannotPlayDialogController::CallbackConsentFormEnd() {
  ApplyConsentFormEnd();
  SaveAndHide();
}

void CannotPlayDialogController::OnClickClose() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::ButtonBack);
  SaveAndHide();
}

void CannotPlayDialogController::SaveAndHide() {
  if (DataManager* data = DataManager::Instance()) data->SaveDataToDisk();
  HideDialog();
}
