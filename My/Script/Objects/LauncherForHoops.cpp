/*
 * Asks the controller whether balls are left; without one, production is always permitted and
 * shots go uncounted.
 */
#include "My/Script/Objects/LauncherForHoops.h"

#include "My/Script/Controller/GameHoopsController.h"

bool LauncherForHoops::MayProduceBall() const {
  return !gameCtrlH || gameCtrlH->ballLeft > 0;
}

void LauncherForHoops::ReportShot() {
  if (gameCtrlH) gameCtrlH->CountUpShot();
}
