/*
 * Passes the result of a closed consent form on to the ads manager.
 */
#include "My/Script/Controller/ConsentFormEnd.h"

#include "My/Script/AdsMng/AdsManager.h"
#include "My/Script/Manager/AppManager.h"
#include "My/Script/Manager/ConsentManager.h"

void ApplyConsentFormEnd() {
  AppManager* app = AppManager::Instance();
  ConsentManager* consent = app ? app->ConsentMng() : nullptr;
  AdsManager* ads = AdsManager::Instance();
  // With no consent manager, or outside the regulation, control falls through to the consent
  // branch below.
  if (consent && consent->IsGDPR() && !consent->CanShowAds()) {
    if (ads) {
      ads->SetIsConsent(false);
      ads->HideBanner();
    }
    return;
  }
  if (ads) ads->SetIsConsent(true);
  if (app) app->LoadWebConfig();
}
