#pragma once

#include <string>
#include <vector>

#include "server/SqlConnection.h"

namespace server {

enum class SqlDialect { Sqlite, Postgres };

// Refuses a database that is not the server's: on SQLite a file marked as another program's,
// made by a newer server, damaged (a quick check of its pages), or holding a table of ours
// without the columns the server uses (another program's "users"). Throws StorageError.
void CheckSchema(SqlConnection& db, SqlDialect dialect);

// The whole check of `admin check`: CheckSchema, then every page and index of the file (SQLite).
// The problems found, none when the database is sound.
std::vector<std::string> CheckDatabase(SqlConnection& db, SqlDialect dialect);

// Makes the server's tables where they are missing and brings the tables of earlier servers up
// to date: the secret column, SQLite's scores kept by player, and the rank counts counted once
// from the scores where they came from an older layout (in `shards` copies). Servers starting
// together against one database do this one at a time.
void CreateSchema(SqlConnection& db, SqlDialect dialect, int shards);

}  // namespace server
