#pragma once

#include "server/SqlConnection.h"

namespace server {

enum class SqlDialect { Sqlite, Postgres };

// Makes the server's tables where they are missing and brings the tables of earlier servers up
// to date: the secret column, SQLite's scores kept by player, and the rank counts counted once
// from the scores where they came from an older layout (in `shards` copies). Servers starting
// together against one database do this one at a time.
void CreateSchema(SqlConnection& db, SqlDialect dialect, int shards);

}  // namespace server
