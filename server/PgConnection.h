#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "server/SqlConnection.h"

struct pg_conn;

namespace server {

// A session on a PostgreSQL server (libpq). Statements are prepared on first use under
// generated names; a dropped session is reset once and the statement retried.
class PgConnection final : public SqlConnection {
 public:
  explicit PgConnection(const std::string& conninfo);
  ~PgConnection() override;
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  SqlResult Exec(const std::string& sql, const std::vector<SqlValue>& params) override;
  void ExecScript(const std::string& sql) override;
  void CopyRows(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<std::vector<std::int64_t>>& rows) override;

 private:
  const std::string& Prepare(const std::string& sql);
  [[noreturn]] void Fail(const std::string& what) const;

  pg_conn* conn_ = nullptr;
  std::unordered_map<std::string, std::string> statements_;  // SQL → prepared name
};

}  // namespace server
