/*
 * Runs SQL on one PostgreSQL session through libpq and turns the answers into SqlResult rows. Exec
 * runs statements by the name Prepare gave them, so the statement map must mirror what the current
 * session knows and is emptied when the session is reset. ExecScript and CopyRows bypass that map.
 * Failures leave as StorageError with libpq's message. There is no lock, and libpq allows one
 * thread at a time on a connection, so calls on one object must not overlap.
 */
#include "server/PgConnection.h"

#include <libpq-fe.h>

#include <memory>

#include "server/Storage.h"

namespace server {
namespace {

// Type oids of the integer results we read (see pg_type.h; the server header is not needed).
constexpr Oid kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kNumericOid = 1700;

// Owning results this way clears them on every path, also when Fail throws.
struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

}  // namespace

PgConnection::PgConnection(const std::string& conninfo) {
  conn_ = PQconnectdb(conninfo.c_str());
  // A refused connection still gives an object, which carries the message and has to be finished;
  // null means it could not be allocated.
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    // The connection string may hold a password; report only libpq's reason.
    std::string reason = conn_ ? PQerrorMessage(conn_) : "out of memory";
    // The destructor does not run when a constructor throws, so the connection is freed here,
    // after its message was copied. PQfinish accepts null.
    PQfinish(conn_);
    conn_ = nullptr;
    throw StorageError("cannot connect to PostgreSQL: " + reason);
  }
  Result r(PQexec(conn_, "SET client_min_messages = warning"));
}

PgConnection::~PgConnection() { PQfinish(conn_); }

// The message is that of the latest libpq call on this connection, so call this before using conn_
// again.
void PgConnection::Fail(const std::string& what) const {
  throw StorageError(what + ": " + PQerrorMessage(conn_));
}

const std::string& PgConnection::Prepare(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return found->second;
  // Names run s0, s1, s2 and stay unique because entries are never removed singly. A failed
  // prepare adds no entry, so its name is used again.
  std::string name = "s" + std::to_string(statements_.size());
  Result r(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr));
  if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) Fail("prepare failed");
  // References to values of an unordered_map survive rehashing, so the name stays valid until the
  // map is cleared.
  return statements_.emplace(sql, name).first->second;
}

SqlResult PgConnection::Exec(const std::string& sql, const std::vector<SqlValue>& params) {
  // PQstatus tells what libpq last noticed without asking the server. The statement that meets a
  // dropped session therefore fails, and the reset comes with the next call.
  if (PQstatus(conn_) != CONNECTION_OK) {
    // Inside a transaction a lost session cannot be resumed; the caller's rollback fails and
    // the request is answered as a server failure. Outside one, reconnect for the next use.
    PQreset(conn_);
    // Prepared statements ended with the old session; names kept here would be unknown to the new
    // one.
    statements_.clear();
    if (PQstatus(conn_) != CONNECTION_OK) Fail("connection lost");
  }
  const std::string& name = Prepare(sql);
  // Sized up front because values points into these strings. A parameter that is neither integer
  // nor text keeps its null pointer, which libpq sends as SQL NULL.
  std::vector<std::string> texts(params.size());
  std::vector<const char*> values(params.size(), nullptr);
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
      texts[i] = std::to_string(*n);
      values[i] = texts[i].c_str();
    } else if (const auto* s = std::get_if<std::string>(&params[i])) {
      values[i] = s->c_str();
    }
  }
  Result r(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(), nullptr,
                          nullptr, 0));
  ExecStatusType status = PQresultStatus(r.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail("statement failed");
  SqlResult result;
  int rows = PQntuples(r.get()), columns = PQnfields(r.get());
  result.rows.reserve(rows);
  for (int i = 0; i < rows; ++i) {
    SqlRow row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) {
      if (PQgetisnull(r.get(), i, c)) {
        row.emplace_back(nullptr);
        continue;
      }
      const char* text = PQgetvalue(r.get(), i, c);
      Oid type = PQftype(r.get(), c);
      // Results were requested as text, so integers are parsed here. Summing bigint columns gives
      // numeric, which is why that type is read as an integer too; a fraction would be cut off,
      // 12.7 becoming 12.
      if (type == kInt8Oid || type == kInt2Oid || type == kInt4Oid || type == kNumericOid) {
        row.emplace_back(static_cast<std::int64_t>(std::strtoll(text, nullptr, 10)));
      } else {
        row.emplace_back(std::string(text, PQgetlength(r.get(), i, c)));
      }
    }
    result.rows.push_back(std::move(row));
  }
  // The count is an empty string for commands such as CREATE TABLE, which then report 0 changes.
  const char* changed = PQcmdTuples(r.get());
  result.changes = changed && *changed ? std::strtoll(changed, nullptr, 10) : 0;
  return result;
}

void PgConnection::ExecScript(const std::string& sql) {
  // PQexec accepts several statements separated by semicolons and stops at the first error. They
  // run as one transaction unless the script has its own transaction commands.
  Result r(PQexec(conn_, sql.c_str()));
  ExecStatusType status = PQresultStatus(r.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail("script failed");
}

void PgConnection::CopyRows(const std::string& table, const std::vector<std::string>& columns,
                            const std::vector<std::vector<std::int64_t>>& rows) {
  // Table and column names are spliced in as they are, so they must be plain identifiers.
  std::string sql = "COPY " + table + "(";
  for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? "," : "") + columns[i];
  sql += ") FROM STDIN";
  Result start(PQexec(conn_, sql.c_str()));
  if (PQresultStatus(start.get()) != PGRES_COPY_IN) Fail("copy failed");
  std::string chunk;
  auto flush = [&] {
    if (!chunk.empty() && PQputCopyData(conn_, chunk.data(), static_cast<int>(chunk.size())) != 1) {
      Fail("copy failed");
    }
    chunk.clear();
  };
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i) chunk += '\t';
      // The row 3, 7 becomes "3", a tab, "7" and a newline. Integers need no escaping in this
      // format.
      chunk += std::to_string(row.at(i));
    }
    chunk += '\n';
    // Sending about every 64 KiB keeps the buffer small however many rows there are.
    if (chunk.size() > (1 << 16)) flush();
  }
  flush();
  if (PQputCopyEnd(conn_, nullptr) != 1) Fail("copy failed");
  // Ending the data only hands it over; whether the server accepted the rows, constraints
  // included, is known from this result.
  Result end(PQgetResult(conn_));
  if (PQresultStatus(end.get()) != PGRES_COMMAND_OK) Fail("copy failed");
  // libpq takes no new command until PQgetResult has returned null.
  while (Result more{PQgetResult(conn_)}) {
  }
}

}  // namespace server
