#include "server/SqliteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "server/SqliteFileSystem.h"
#include "server/Storage.h"

namespace server {

std::int64_t SqlInt(const SqlValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (const auto* s = std::get_if<std::string>(&value)) return std::stoll(*s);
  return 0;
}

std::string SqlText(const SqlValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  return {};
}

SqliteConnection::SqliteConnection(const std::string& path, Opening opening) {
  const int create = opening == Opening::Serve ? SQLITE_OPEN_CREATE : 0;
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | create | SQLITE_OPEN_NOMUTEX,
                           SqliteFileSystem());
  if (rc != SQLITE_OK) {
    std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StorageError("cannot open " + path + ": " + reason);
  }
  sqlite3_busy_timeout(db_, 5000);
  // NORMAL is durable across application crashes in WAL mode; only a power cut can lose the
  // last transactions, which for a leaderboard is a fair price for not syncing every request.
  ExecScript("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
  // A board of a million players is tens of MB of B-trees that every score post touches at
  // random places: read them through a mapping of the file (each session maps it on its own)
  // instead of through a 2 MB page cache per session, which went to the disk cache for nearly
  // every page.
  ExecScript("PRAGMA mmap_size=1073741824; PRAGMA cache_size=-32768; PRAGMA temp_store=MEMORY;");
  // Grown a page at a time, the file changed size with nearly every checkpoint, and every
  // session then mapped it anew (an munmap that stops all threads of the process to flush
  // their page tables). Grown in large steps, it is remapped now and then.
  int chunk = kSqliteChunkBytes;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_CHUNK_SIZE, &chunk);
}

void SqliteConnection::FlushLog() {
  if (logFd_ < 0) {
    const char* wal = sqlite3_filename_wal(sqlite3_db_filename(db_, "main"));
    if (!wal || !*wal) return;
    logFd_ = ::open(wal, O_RDONLY | O_CLOEXEC);
    if (logFd_ < 0) return;
  }
  ::fdatasync(logFd_);
}

void SqliteConnection::SyncFile() {
  if (fileFd_ < 0) {
    const char* file = sqlite3_db_filename(db_, "main");
    if (!file || !*file) return;
    fileFd_ = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fileFd_ < 0) return;
  }
  ::fdatasync(fileFd_);
}

std::int64_t SqliteConnection::PagesWritten() const {
  int current = 0, highest = 0;
  sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 0);
  return current;
}

SqliteConnection::~SqliteConnection() {
  if (logFd_ >= 0) ::close(logFd_);
  if (fileFd_ >= 0) ::close(fileFd_);
  for (auto& [sql, prepared] : statements_) sqlite3_finalize(prepared.statement);
  sqlite3_close(db_);
}

void SqliteConnection::Fail(const std::string& what) const {
  throw StorageError(what + ": " + sqlite3_errmsg(db_));
}

SqliteConnection::Prepared& SqliteConnection::Prepare(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return found->second;
  Prepared prepared;
  if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &prepared.statement, nullptr) != SQLITE_OK) {
    Fail("prepare failed");
  }
  int count = sqlite3_bind_parameter_count(prepared.statement);
  for (int n = 1; n <= count; ++n) {
    int slot = sqlite3_bind_parameter_index(prepared.statement, ("$" + std::to_string(n)).c_str());
    prepared.slots.push_back(slot);
  }
  return statements_.emplace(sql, prepared).first->second;
}

SqlResult SqliteConnection::Exec(const std::string& sql, const std::vector<SqlValue>& params) {
  Prepared& prepared = Prepare(sql);
  sqlite3_stmt* st = prepared.statement;
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  if (params.size() < prepared.slots.size()) throw StorageError("missing statement parameters");
  for (std::size_t i = 0; i < prepared.slots.size(); ++i) {
    int slot = prepared.slots[i];
    if (slot == 0) continue;
    const SqlValue& v = params[i];
    int rc;
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
      rc = sqlite3_bind_int64(st, slot, *n);
    } else if (const auto* s = std::get_if<std::string>(&v)) {
      rc = sqlite3_bind_text(st, slot, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_null(st, slot);
    }
    if (rc != SQLITE_OK) Fail("bind failed");
  }
  SqlResult result;
  int columns = sqlite3_column_count(st);
  for (;;) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      sqlite3_reset(st);
      Fail("statement failed");
    }
    SqlRow row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(st, c)) {
        case SQLITE_NULL:
          row.emplace_back(nullptr);
          break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
          row.emplace_back(std::string(text ? text : "", sqlite3_column_bytes(st, c)));
          break;
        }
        default:
          row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(st, c)));
      }
    }
    result.rows.push_back(std::move(row));
  }
  result.changes = sqlite3_changes64(db_);
  sqlite3_reset(st);
  return result;
}

void SqliteConnection::ExecScript(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string reason = error ? error : "unknown error";
    sqlite3_free(error);
    throw StorageError("script failed: " + reason);
  }
}

void SqliteConnection::CopyRows(const std::string& table, const std::vector<std::string>& columns,
                                const std::vector<std::vector<std::int64_t>>& rows) {
  std::string sql = "INSERT INTO " + table + "(";
  std::string values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    sql += (i ? "," : "") + columns[i];
    values += (i ? ",$" : "$") + std::to_string(i + 1);
  }
  sql += ") VALUES(" + values + ")";
  std::vector<SqlValue> params(columns.size());
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < columns.size(); ++i) params[i] = row.at(i);
    Exec(sql, params);
  }
}

}  // namespace server
