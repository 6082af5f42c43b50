#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/Storage.h"

namespace server {

// True for what libpq reads as a connection: a "postgresql://" (or "postgres://") address or
// key=value words beginning with host= or dbname=. Anything else names a SQLite file.
bool IsPostgresTarget(const std::string& db);

// Database sessions of a serving storage: requests reading side by side (the server's workers
// number 32). SQLite writes all go through a session of their own beside these.
inline constexpr int kDefaultSessions = 16;

// Opens (and sets up) the storage named by --db; throws StorageError, whose text names the file.
// A database that is not the server's, or damaged, is refused.
std::unique_ptr<Storage> OpenStorage(const std::string& db, int sessions = kDefaultSessions);

// What the log may say of --db: the SQLite file, or a PostgreSQL address without its password.
std::string DescribeStorage(const std::string& db);

// The size of a SQLite database's write-ahead log file now (0 when there is none); nullopt for
// PostgreSQL, which keeps its own.
std::optional<std::uint64_t> WriteAheadLogBytes(const std::string& db);

// `admin check`: what is wrong with the database (none when it is sound), each naming the file.
std::vector<std::string> CheckStorage(const std::string& db);

}  // namespace server
