/*
 * Keeps exactly one page index current and derives the visible page, the counter and both buttons
 * from it in ShowPage.
 */
#include "My/Script/UIParts/HelpPages.h"

#include <algorithm>
#include <string>

#include "My/Script/Manager/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

void HelpPages::OnEnable() {
  ShowPage(0);
}

void HelpPages::ShowPage(int index) {
  const int count = static_cast<int>(objPages.size());
  if (count == 0) return;
  // With five pages, index 7 becomes 4: the counter reads "5 / 5" and the next button is disabled.
  // The early return above matters, as clamping needs an upper bound of at least 0.
  current_ = std::clamp(index, 0, count - 1);
  for (int i = 0; i < count; ++i)
    if (objPages[i]) objPages[i]->SetActive(i == current_);
  if (textPageNumber) textPageNumber->text = std::to_string(current_ + 1) + " / " + std::to_string(count);
  if (btnPrev) btnPrev->interactable = current_ > 0;
  if (btnNext) btnNext->interactable = current_ < count - 1;
}

void HelpPages::OnClickPrev() {
  // Returning before the sound keeps a click at the first page silent.
  if (current_ == 0) return;
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::ButtonTi);
  ShowPage(current_ - 1);
}

void HelpPages::OnClickNext() {
  if (current_ + 1 >= static_cast<int>(objPages.size())) return;
  if (SoundManager* sound = SoundManager::Instance()) sound->PlaySE(SEID::ButtonTi);
  ShowPage(current_ + 1);
}
