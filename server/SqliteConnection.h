#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/SqlConnection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// A session on one SQLite file, in WAL mode once the storage set it up (SqlStorage switches a
// file to WAL after its check found it the server's own), so readers on other sessions go on
// while one request writes; writers wait for each other up to the busy timeout.
class SqliteConnection final : public SqlConnection {
 public:
  // Serve makes the file when there is none; Inspect (admin check) opens only a file that is
  // there.
  enum class Opening { Serve, Inspect };
  explicit SqliteConnection(const std::string& path, Opening opening = Opening::Serve);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlResult Exec(const std::string& sql, const std::vector<SqlValue>& params) override;
  void ExecScript(const std::string& sql) override;
  void CopyRows(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<std::vector<std::int64_t>>& rows) override;
  void FlushLog() override;
  void SyncFile() override;
  std::int64_t PagesWritten() const override;

 private:
  struct Prepared {
    sqlite3_stmt* statement = nullptr;
    std::vector<int> slots;  // bind index of $1, $2, ...
  };
  Prepared& Prepare(const std::string& sql);
  [[noreturn]] void Fail(const std::string& what) const;

  sqlite3* db_ = nullptr;
  int logFd_ = -1;   // the write-ahead log's, for FlushLog
  int fileFd_ = -1;  // the database file's, for SyncFile
  std::unordered_map<std::string, Prepared> statements_;
};

}  // namespace server
