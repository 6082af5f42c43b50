#pragma once

#include <sqlite3.h>

#include <filesystem>

// The first column of the first row a query gives on a database file, read-only; -1 when the
// file, the query or the row is not there.
inline int QueryInt(const std::filesystem::path& db, const char* sql) {
  sqlite3* h = nullptr;
  int value = -1;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(h);
  return value;
}
