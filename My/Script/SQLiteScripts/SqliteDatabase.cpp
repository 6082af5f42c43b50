/*
 * Runs single SQL statements against one database file. The constructor settles the path and
 * whether statements can run at all; after that ExecuteNonQuery and ExecuteQuery each open the
 * connection, prepare, bind, step and close, and on a failure they close before passing the
 * exception on. Statement owns the prepared handle. An exception carries a damage flag taken from
 * the SQLite result code, which a caller can answer with SetAside to let the next statement start
 * a new file.
 */
#include "My/Script/SQLiteScripts/SqliteDatabase.h"

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/PlatformServices.h"

namespace {
const char* TypeName(const SqliteValue& value) {
  // The cases follow the order of the alternatives in SqliteValue, so a change to that variant has
  // to be made here too.
  switch (value.index()) {
    case 0:
      return "null";
    case 1:
      return "integer";
    case 2:
      return "double";
    case 3:
      return "string";
    default:
      return "bytes";
  }
}

bool IsDamage(int rc) {
  // Extended result codes keep the primary code in the low byte: 267 & 0xff is 11, which is
  // SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// SQLite wants the prefix as part of the name; the log's callers may leave it out.
std::string ParameterName(const std::string& name) {
  if (!name.empty() && (name[0] == ':' || name[0] == '@' || name[0] == '$')) return name;
  return ":" + name;
}
}  // namespace

// One prepared statement; finalized whichever way the statement ends.
class SqliteDatabase::Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) {
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr);
    // SQLite answers OK with a null statement when the text is empty or only a comment, so the
    // handle is checked as well.
    if (rc != SQLITE_OK || !stmt_) {
      const std::string reason = sqlite3_errmsg(db);
      // A constructor that throws gets no destructor call, so the handle is released by hand. The
      // message was copied first because later SQLite calls may replace it.
      sqlite3_finalize(stmt_);
      stmt_ = nullptr;
      throw SqliteException("Could not prepare SQL statement: " + reason, IsDamage(rc));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

  void Bind(const SqliteParams& params) {
    for (const auto& [rawName, value] : params) {
      const std::string name = ParameterName(rawName);
      // Parameter indexes start at 1, and 0 means the name is not in the SQL. Such a value is
      // logged and skipped, and the statement still runs.
      const int index = sqlite3_bind_parameter_index(stmt_, name.c_str());
      if (index == 0) {
        engine::Log::Warning("Play log: the statement has no parameter " + name);
        continue;
      }
      int rc = SQLITE_OK;
      if (const auto* i = std::get_if<std::int64_t>(&value)) {
        rc = sqlite3_bind_int64(stmt_, index, *i);
      } else if (const auto* s = std::get_if<std::string>(&value)) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the text need not outlive this call.
        rc = sqlite3_bind_text(stmt_, index, s->c_str(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      } else if (const auto* d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(stmt_, index, *d);
      } else {
        // Null and byte values end up here. SQLite reads a parameter that was not bound as NULL.
        engine::Log::Warning(std::string("Play log: parameter ") + name + " of type " + TypeName(value) +
                             " is not bound");
        continue;
      }
      if (rc != SQLITE_OK) throw SqliteException("Could not bind parameter " + name + ".");
    }
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

SqliteDatabase::SqliteDatabase(const std::string& fileName) {
  const engine::PlatformServices* platform = engine::PlatformServices::Current();
  if (!platform) {
    canExQuery_ = false;
    engine::Log::Warning("Play log: no data folder to keep " + fileName + " in");
    return;
  }
  path_ = engine::Files::Join(platform->folders.persistentData(), fileName);
  const std::string source = engine::Files::Join(platform->folders.assets(), fileName);
  // An existing file is kept, so the packaged copy never overwrites recorded data.
  if (engine::Files::Exists(path_)) return;
  // Inside an application package the copy cannot be read as a file; SQLite then starts an
  // empty database at the first statement and the CREATE statements fill it.
  if (source.find("://") != std::string::npos) return;
  if (engine::Files::Exists(source)) {
    // A failed copy leaves no file; the first statement then tries a new empty one.
    engine::Files::Copy(source, path_);
    return;
  }
  // With neither a file nor a packaged copy, every later statement is only logged, and a query
  // gives an empty table.
  canExQuery_ = false;
  engine::Log::Warning("Play log: the packaged database " + source + " is missing");
}

SqliteDatabase::~SqliteDatabase() {
  Close();
}

void SqliteDatabase::Open() {
  if (isOpen_) throw SqliteException("There is already an open connection");
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and that handle has to be closed
    // too.
    sqlite3_close(db);
    throw SqliteException("Could not open database file: " + path_);
  }
  // A reader beside the game (brondel-ldata, a test) holds the file for a moment: a write waits
  // for it instead of failing as locked and losing its row.
  sqlite3_busy_timeout(db, 2000);
  connection_ = db;
  isOpen_ = true;
}

void SqliteDatabase::Close() {
  if (connection_) sqlite3_close(connection_);
  connection_ = nullptr;
  isOpen_ = false;
}

void SqliteDatabase::ExecuteNonQuery(const std::string& sql, const SqliteParams& params) {
  if (!canExQuery_) {
    engine::Log::Warning("Play log: not run, the database is unavailable: " + sql);
    return;
  }
  Open();
  try {
    // The statement lives inside the try block so that it is finalized before either Close call;
    // sqlite3_close refuses with SQLITE_BUSY while a statement is still open.
    Statement statement(connection_, sql);
    statement.Bind(params);
    // A returned row is an error here as well, so SQL that yields rows belongs in ExecuteQuery.
    if (const int rc = sqlite3_step(statement.get()); rc != SQLITE_DONE)
      throw SqliteException(std::string("Could not execute SQL statement. ") + sqlite3_errmsg(connection_),
                            IsDamage(rc));
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

DataTable SqliteDatabase::ExecuteQuery(const std::string& sql, const SqliteParams& params) {
  DataTable table;
  if (!canExQuery_) {
    engine::Log::Warning("Play log: not run, the database is unavailable: " + sql);
    return table;
  }
  Open();
  try {
    Statement statement(connection_, sql);
    statement.Bind(params);
    sqlite3_stmt* stmt = statement.get();
    const int columns = sqlite3_column_count(stmt);
    for (int i = 0; i < columns; ++i) {
      const char* name = sqlite3_column_name(stmt, i);
      table.Columns.emplace_back(name ? name : "");
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      DataRow row;
      for (int i = 0; i < columns; ++i) {
        SqliteValue value;
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_INTEGER:
            value = static_cast<std::int64_t>(sqlite3_column_int64(stmt, i));
            break;
          case SQLITE_FLOAT:
            value = sqlite3_column_double(stmt, i);
            break;
          case SQLITE_TEXT: {
            // The text is fetched before its byte count, because fetching may convert the value
            // and the count must describe the converted form.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            value = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
            break;
          }
          case SQLITE_BLOB: {
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
            const int size = sqlite3_column_bytes(stmt, i);
            // SQLite gives a null pointer for an empty blob; the size is then taken as 0 and the
            // vector stays empty.
            value = std::vector<std::uint8_t>(bytes, bytes + (bytes ? size : 0));
            break;
          }
          default:
            break;  // NULL
        }
        // Two result columns with the same name share one entry and the later one wins, though
        // Columns lists both. An alias in the SQL keeps them apart.
        row.Set(table.Columns[i], std::move(value));
      }
      table.Rows.push_back(std::move(row));
    }
    // The loop also ends on an error; the rows read so far are then dropped with the exception.
    if (rc != SQLITE_DONE)
      throw SqliteException(std::string("Could not execute SQL statement. ") + sqlite3_errmsg(connection_),
                            IsDamage(rc));
  } catch (...) {
    Close();
    throw;
  }
  Close();
  return table;
}

std::string SqliteDatabase::SetAside() {
  Close();
  if (path_.empty()) return {};
  // With ".bad-1" already taken, the file becomes ".bad-2"; earlier damaged files are not
  // overwritten.
  for (int n = 1;; ++n) {
    const std::string aside = path_ + ".bad-" + std::to_string(n);
    if (engine::Files::Exists(aside)) continue;
    // A journal left beside the damaged file belongs to it.
    if (!engine::Files::Rename(path_, aside)) return {};
    if (engine::Files::Exists(path_ + "-journal")) engine::Files::Rename(path_ + "-journal", aside + "-journal");
    return aside;
  }
}
