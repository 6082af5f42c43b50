/*
 * Opens the works page through AppManager without hiding the dialog; closing plays ButtonBack
 * first and then hides it.
 */
#include "My/Script/Controller/TovrinWallDialogController.h"

#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/SoundManager.h"

void TovrinWallDialogController::OnClickTovrinWebSite() {
  if (AppManager* app = AppManager::Instance()) app->OpenURLTovrinHPWork();
}

void TovrinWallDialogController::OnClickClose() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::ButtonBack);
  HideDialog();
}
