#pragma once

#include <memory>
#include <string>

#include "server/Storage.h"

namespace server {

// True for what libpq reads as a connection: a "postgresql://" (or "postgres://") address or
// key=value words beginning with host= or dbname=. Anything else names a SQLite file.
bool IsPostgresTarget(const std::string& db);

// Database sessions of a serving storage: requests reading side by side (the server's workers
// number 32). SQLite writes all go through a session of their own beside these.
inline constexpr int kDefaultSessions = 16;

// Opens (and sets up) the storage named by --db; throws StorageError.
std::unique_ptr<Storage> OpenStorage(const std::string& db, int sessions = kDefaultSessions);

}  // namespace server
