#pragma once

#include "engine/core/Component.h"

// The local play log of courses, stages and ticket movements. Its failures never reach the game.
class LogManager : public engine::Component {
 public:
  // Creates the log tables when they are missing.
  void CreateTable();
  // Drops the course and stage tables and creates them again (the ticket log stays).
  void DropAndCreateStageTables();
};
