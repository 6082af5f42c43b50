/*
 * Asks the linked controller before each new ball; an unset HasBallLeft allows it.
 */
#include "My/Script/Objects/LauncherForHoops.h"

bool LauncherForHoops::MayProduceBall() const {
  return !gameCtrlH.HasBallLeft || gameCtrlH.HasBallLeft();
}

void LauncherForHoops::ReportShot() {
  if (gameCtrlH.CountUpShot) gameCtrlH.CountUpShot();
}
