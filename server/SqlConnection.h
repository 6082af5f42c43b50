#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace server {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
using SqlRow = std::vector<SqlValue>;

struct SqlResult {
  std::vector<SqlRow> rows;
  std::int64_t changes = 0;  // rows inserted, updated or deleted
};

// One database session. Statements use $1..$n placeholders (both SQLite and PostgreSQL read
// them) and are prepared once per session; values are always bound, never spliced into SQL.
// Not thread-safe: one request thread uses a session at a time (see SqlStorage's pool).
class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual SqlResult Exec(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
  // Parameterless statements separated by ";" (schema set-up).
  virtual void ExecScript(const std::string& sql) = 0;
  // Fast bulk insert of integer rows into `table` (COPY on PostgreSQL).
  virtual void CopyRows(const std::string& table, const std::vector<std::string>& columns,
                        const std::vector<std::vector<std::int64_t>>& rows) = 0;
  // Writes what the session's write-ahead log holds out to the disk, taking no database lock
  // (SQLite; a no-op where the server keeps its own log).
  virtual void FlushLog() {}
  // Writes what checkpoints have put into the database file out to the disk, taking no
  // database lock (SQLite; a no-op where the server keeps its own files).
  virtual void SyncFile() {}
  // Pages this session has put into the write-ahead log since it opened (SQLite; 0 where the
  // server keeps its own log).
  virtual std::int64_t PagesWritten() const { return 0; }
};

std::int64_t SqlInt(const SqlValue& value);
std::string SqlText(const SqlValue& value);

}  // namespace server
