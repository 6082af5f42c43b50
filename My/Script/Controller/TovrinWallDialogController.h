#pragma once

#include "My/Script/Controller/DialogBaseController.h"

// The maker's dialog: promotion videos of the maker's other games and a link to the works page.
class TovrinWallDialogController : public DialogBaseController {
 public:
  bool isShown = false;

  void DoDialogShown() override { isShown = true; }

  void OnClickTovrinWebSite();
  void OnClickClose();
};
