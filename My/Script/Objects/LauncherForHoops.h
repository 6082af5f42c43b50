#pragma once

#include "My/Script/Objects/Launcher.h"

// The HOOP-9 launcher: the course launcher with plain balls only, shots reported to the HOOP-9
// controller, and no new ball once the budget is spent.
class LauncherForHoops : public Launcher {
 public:
  HoopsShotLink gameCtrlH;

 protected:
  bool MayProduceBall() const override;
  bool NextIsColorBall() const override { return false; }
  void ReportShot() override;
};
