/*
 * Reduces the outcome of the data manager's retry payment to a yes or no; a missing data manager
 * counts as a refusal, without a sound.
 */
#include "My/Script/Controller/PaidReplay.h"

#include "My/Script/Manager/DataManager.h"
#include "My/Script/Manager/SoundManager.h"

bool PayForReplay() {
  DataManager* data = DataManager::Instance();
  if (!data) return false;
  switch (data->PayForStageRetry()) {
    case DataManager::StageRetryPayment::Paid:
      return true;
    case DataManager::StageRetryPayment::AtLimit:
      if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::Error);
      return false;
    case DataManager::StageRetryPayment::NoTicket:
      return false;
  }
  return false;
}
