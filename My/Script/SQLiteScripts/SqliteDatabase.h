#pragma once

#include <map>
#include <string>

#include "My/Script/SQLiteScripts/DataTable.h"
#include "My/Script/SQLiteScripts/SqliteException.h"

struct sqlite3;

// Parameter name (":seq", or "seq" for short) to value.
using SqliteParams = std::map<std::string, SqliteValue>;

// A database file in the persistent data folder, opened and closed again for every statement,
// so no connection outlives the statement that needed it. A file missing there is first copied
// from the packaged copy of the same name in the asset folder.
class SqliteDatabase {
 public:
  explicit SqliteDatabase(const std::string& fileName);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Runs one statement that returns no rows. Throws SqliteException when it cannot run.
  void ExecuteNonQuery(const std::string& sql, const SqliteParams& params = {});
  // Runs one statement and returns its rows. Throws SqliteException when it cannot run.
  DataTable ExecuteQuery(const std::string& sql, const SqliteParams& params = {});

  bool CanExQuery() const { return canExQuery_; }
  const std::string& path() const { return path_; }

  // Moves a damaged file out of the way as "<file>.bad-<n>" (the first n not taken), so that the
  // next statement starts a new one; the old one stays for a bug report. The name it got, or ""
  // when it could not be moved.
  std::string SetAside();

 private:
  class Statement;
  void Open();
  void Close();

  std::string path_;
  bool isOpen_ = false;
  sqlite3* connection_ = nullptr;
  bool canExQuery_ = true;
};
