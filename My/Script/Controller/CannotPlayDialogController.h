#pragma once

#include "My/Script/Controller/DialogBaseController.h"

// Opens instead of the course list where the privacy regulation applies and consent rules out
// every ad: why the game cannot start, the page on non-personalised ads, and the consent form
// again.
class CannotPlayDialogController : public DialogBaseController {
 public:
  bool isShown = false;

  void Awake() override;
  void DoDialogShown() override { isShown = true; }

  void OnClickNonPersonalInfo();
  void OnClickAdsConsent();
  void CallbackConsentFormEnd();
  void OnClickClose();

 private:
  void SaveAndHide();
};
