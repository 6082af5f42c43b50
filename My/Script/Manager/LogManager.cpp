#include "My/Script/Manager/LogManager.h"

// The play-log database arrives with the records and tickets work; until then the log keeps
// nothing and the game never waits for it.
void LogManager::CreateTable() {}
void LogManager::DropAndCreateStageTables() {}
