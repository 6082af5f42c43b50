/*
 * Decides whether a database may be used and brings it to the current table layout. CheckSchema
 * must run before CreateSchema: it only reads, so a refused database is left as it was, while
 * CreateSchema creates, alters and drops tables. Both rest on the same marks: CreateSchema writes
 * the application id and layout version into a SQLite file, and the next start's CheckSchema reads
 * them. The steps of CreateSchema look for what is still to be done, so running it again on a
 * current database changes no rows.
 */
#include "server/SqlSchema.h"

#include <string>
#include <vector>

#include "server/Storage.h"

#include "server/RankCounts.h"

namespace server {
namespace {

// IF NOT EXISTS skips a table that is there in any layout, so a changed column or key here reaches
// new databases only; an older one needs a step of its own in CreateSchema.
const std::string kSqliteSchema = R"(
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  os TEXT NOT NULL DEFAULT '', device TEXT NOT NULL DEFAULT '', lang_jp INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL, last_login_at INTEGER NOT NULL DEFAULT 0,
  play_cnt INTEGER NOT NULL DEFAULT 0, tickets INTEGER NOT NULL DEFAULT 0,
  login_count INTEGER NOT NULL DEFAULT 0, secret_hash TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS scores(
  board INTEGER NOT NULL, user_id INTEGER NOT NULL REFERENCES users(id), score INTEGER NOT NULL,
  reached_at INTEGER NOT NULL, PRIMARY KEY(user_id, board)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_order ON scores(board, score DESC, reached_at, user_id);
DROP INDEX IF EXISTS scores_user;
CREATE TABLE IF NOT EXISTS rank_counts(
  board INTEGER NOT NULL, lvl INTEGER NOT NULL, bucket INTEGER NOT NULL, shard INTEGER NOT NULL,
  )" + CountColumnsSql("INTEGER") +
                                  R"(PRIMARY KEY(board, lvl, bucket, shard)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS gifts(
  id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id),
  code TEXT NOT NULL, tickets INTEGER NOT NULL, created_at INTEGER NOT NULL, taken_at INTEGER);
CREATE INDEX IF NOT EXISTS gifts_waiting ON gifts(user_id, taken_at, id);
CREATE TABLE IF NOT EXISTS seen_rands(rand TEXT PRIMARY KEY, seen_at INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS seen_rands_age ON seen_rands(seen_at);
CREATE TABLE IF NOT EXISTS replays(
  id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id), record TEXT NOT NULL,
  uploaded_at INTEGER NOT NULL, state INTEGER NOT NULL DEFAULT 0, taken_at INTEGER NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0, done_at INTEGER NOT NULL DEFAULT 0, kind TEXT NOT NULL DEFAULT '',
  course INTEGER NOT NULL DEFAULT 0, stage INTEGER NOT NULL DEFAULT 0, claimed INTEGER NOT NULL DEFAULT 0,
  score INTEGER NOT NULL DEFAULT 0, run_id TEXT NOT NULL DEFAULT '', boardable INTEGER NOT NULL DEFAULT 0,
  reason TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS replays_waiting ON replays(state, id);
CREATE INDEX IF NOT EXISTS replays_user ON replays(user_id, run_id, id);
)";

// SQLite keeps a player's rows on all boards side by side (one page for all five rows of a
// score post, not one each); the tables of servers before that had them by board first.
const char* const kSqliteScoresByPlayer = R"(
CREATE TABLE scores_by_player(
  board INTEGER NOT NULL, user_id INTEGER NOT NULL REFERENCES users(id), score INTEGER NOT NULL,
  reached_at INTEGER NOT NULL, PRIMARY KEY(user_id, board)) WITHOUT ROWID;
INSERT INTO scores_by_player(board, user_id, score, reached_at)
  SELECT board, user_id, score, reached_at FROM scores ORDER BY user_id, board;
DROP TABLE scores;
ALTER TABLE scores_by_player RENAME TO scores;
CREATE INDEX scores_order ON scores(board, score DESC, reached_at, user_id);
)";

// Several server processes may start against one database at once; the advisory lock keeps
// their CREATE statements from racing.
const std::string kPostgresSchema = R"(
BEGIN;
SELECT pg_advisory_xact_lock(876501);
CREATE TABLE IF NOT EXISTS users(
  id SERIAL PRIMARY KEY,
  os TEXT NOT NULL DEFAULT '', device TEXT NOT NULL DEFAULT '', lang_jp INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL DEFAULT '', created_at BIGINT NOT NULL, last_login_at BIGINT NOT NULL DEFAULT 0,
  play_cnt BIGINT NOT NULL DEFAULT 0, tickets BIGINT NOT NULL DEFAULT 0,
  login_count BIGINT NOT NULL DEFAULT 0, secret_hash TEXT NOT NULL DEFAULT '');
ALTER TABLE users ADD COLUMN IF NOT EXISTS secret_hash TEXT NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS scores(
  board INTEGER NOT NULL, user_id INTEGER NOT NULL REFERENCES users(id), score INTEGER NOT NULL,
  reached_at BIGINT NOT NULL, PRIMARY KEY(board, user_id));
CREATE INDEX IF NOT EXISTS scores_order ON scores(board, score DESC, reached_at, user_id);
DROP INDEX IF EXISTS scores_user;
CREATE TABLE IF NOT EXISTS rank_counts(
  board INTEGER NOT NULL, lvl INTEGER NOT NULL, bucket BIGINT NOT NULL, shard INTEGER NOT NULL,
  )" + CountColumnsSql("BIGINT") + R"(PRIMARY KEY(board, lvl, bucket, shard));
CREATE TABLE IF NOT EXISTS gifts(
  id BIGSERIAL PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  code TEXT NOT NULL, tickets INTEGER NOT NULL, created_at BIGINT NOT NULL, taken_at BIGINT);
CREATE INDEX IF NOT EXISTS gifts_waiting ON gifts(user_id, taken_at, id);
CREATE TABLE IF NOT EXISTS seen_rands(rand TEXT PRIMARY KEY, seen_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS seen_rands_age ON seen_rands(seen_at);
CREATE TABLE IF NOT EXISTS replays(
  id BIGSERIAL PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id), record TEXT NOT NULL,
  uploaded_at BIGINT NOT NULL, state INTEGER NOT NULL DEFAULT 0, taken_at BIGINT NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0, done_at BIGINT NOT NULL DEFAULT 0, kind TEXT NOT NULL DEFAULT '',
  course INTEGER NOT NULL DEFAULT 0, stage INTEGER NOT NULL DEFAULT 0, claimed INTEGER NOT NULL DEFAULT 0,
  score INTEGER NOT NULL DEFAULT 0, run_id TEXT NOT NULL DEFAULT '', boardable INTEGER NOT NULL DEFAULT 0,
  reason TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS replays_waiting ON replays(state, id);
CREATE INDEX IF NOT EXISTS replays_user ON replays(user_id, run_id, id);
COMMIT;
)";

// Marks a SQLite file as this server's ("Brnd"), and the layout it holds.
constexpr std::int64_t kApplicationId = 0x42726e64;
// CheckSchema refuses a marked file with a higher number than this, which keeps an older server
// away from a layout it does not know.
constexpr std::int64_t kSchemaVersion = 1;

// The columns the server reads and writes, by table.
struct Table {
  const char* name;
  std::vector<const char*> columns;
};
// Two uses: the names tell an unmarked SQLite file of ours from another program's, and the columns
// are required of each table that exists. A column that CreateSchema adds to older tables must
// stay out, as secret_hash does, since the check runs before it is added and would refuse the
// database.
const std::vector<Table> kTables = {
    {"users", {"id", "os", "device", "lang_jp", "name", "created_at", "last_login_at", "play_cnt", "tickets",
               "login_count"}},
    {"scores", {"board", "user_id", "score", "reached_at"}},
    {"rank_counts", {"board", "lvl", "bucket", "shard", "a1", "a15"}},
    {"gifts", {"id", "user_id", "code", "tickets", "created_at", "taken_at"}},
    {"seen_rands", {"rand", "seen_at"}},
    {"replays", {"id", "user_id", "record", "uploaded_at", "state", "taken_at", "attempts", "done_at", "kind",
                 "course", "stage", "claimed", "score", "run_id", "boardable", "reason"}},
};

// Gives one message for each missing column. Extra columns and column types are not looked at.
std::vector<std::string> LayoutProblems(SqlConnection& db, SqlDialect dialect) {
  std::vector<std::string> problems;
  for (const Table& table : kTables) {
    // Both queries give one row per column and no rows for a table that does not exist. PostgreSQL
    // is asked about the current schema only, so a table of the same name in another schema does
    // not count.
    const SqlResult found =
        dialect == SqlDialect::Sqlite
            ? db.Exec("SELECT name FROM pragma_table_info($1)", {std::string(table.name)})
            : db.Exec("SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
                      "AND table_name = $1",
                      {std::string(table.name)});
    if (found.rows.empty()) continue;  // made at the first start
    for (const char* column : table.columns) {
      bool has = false;
      for (const auto& row : found.rows) has = has || SqlText(row[0]) == column;
      if (!has) problems.push_back("its table " + std::string(table.name) + " has no column " + column);
    }
  }
  return problems;
}

}  // namespace

// On SQLite the mark, the version, the table names and the pages are checked in that order, then
// the columns on both databases. The first failure throws, so the message names one problem even
// when there are more.
void CheckSchema(SqlConnection& db, SqlDialect dialect) {
  if (dialect == SqlDialect::Sqlite) {
    // SQLite gives 0 for a file that was never marked, so 0 means unknown rather than foreign and
    // is settled by the table names below.
    const std::int64_t application = SqlInt(db.Exec("PRAGMA application_id").rows.at(0).at(0));
    if (application != 0 && application != kApplicationId)
      throw StorageError("another program's database (application id " + std::to_string(application) + ")");
    const std::int64_t version = SqlInt(db.Exec("PRAGMA user_version").rows.at(0).at(0));
    // The version counts only beside our own mark, since another program may use the number as it
    // likes. With a current version of 1, a marked file at 2 is refused, and one at 0 or 1 goes
    // on.
    if (application == kApplicationId && version > kSchemaVersion)
      throw StorageError("made by a newer server (layout " + std::to_string(version) + ")");
    if (application == 0) {
      // A file of ours from before the mark holds our tables; one that holds others but none of
      // ours is another program's.
      const SqlResult tables = db.Exec("SELECT name FROM sqlite_schema WHERE type = 'table'");
      // One table name in common is enough here, and a file without tables passes as a new
      // database. Another program's file with a "users" table gets through too and is caught by
      // its columns further down.
      bool ours = false;
      for (const auto& row : tables.rows) {
        for (const Table& table : kTables) ours = ours || SqlText(row[0]) == table.name;
      }
      if (!tables.rows.empty() && !ours) throw StorageError("another program's database (no table of the server's)");
    }
    // The argument stops the check at the first problem; a sound file answers with the single row
    // "ok".
    const SqlResult quick = db.Exec("PRAGMA quick_check(1)");
    if (quick.rows.empty() || SqlText(quick.rows[0][0]) != "ok")
      throw StorageError("damaged: " + (quick.rows.empty() ? std::string("no answer") : SqlText(quick.rows[0][0])));
  }
  const auto problems = LayoutProblems(db, dialect);
  if (!problems.empty()) throw StorageError("not a brondel-server database: " + problems.front());
}

// Stops at the first refusal of CheckSchema, reported as the only problem. On PostgreSQL nothing
// follows the column check.
std::vector<std::string> CheckDatabase(SqlConnection& db, SqlDialect dialect) {
  try {
    CheckSchema(db, dialect);
  } catch (const StorageError& e) {
    return {e.what()};
  }
  std::vector<std::string> problems;
  if (dialect == SqlDialect::Sqlite) {
    // Reports up to 100 problems, one per row; the "ok" of a sound file is no problem and is left
    // out.
    for (const auto& row : db.Exec("PRAGMA integrity_check(100)").rows) {
      if (SqlText(row[0]) != "ok") problems.push_back(SqlText(row[0]));
    }
  }
  return problems;
}

// The order matters: tables first, then the missing column, then the copying and counting in one
// transaction, and the SQLite marks at the end.
void CreateSchema(SqlConnection& db, SqlDialect dialect, int shards) {
  db.ExecScript(dialect == SqlDialect::Sqlite ? kSqliteSchema : kPostgresSchema);
  if (dialect == SqlDialect::Sqlite) {
    // Databases made before players had secrets lack the column (PostgreSQL adds it above).
    auto column = db.Exec("SELECT 1 FROM pragma_table_info('users') WHERE name = 'secret_hash'");
    // SQLite has no IF NOT EXISTS for an added column, and adding it twice is an error, hence the
    // question first.
    if (column.rows.empty())
      db.ExecScript("ALTER TABLE users ADD COLUMN secret_hash TEXT NOT NULL DEFAULT ''");
  }
  // Databases from before the sharded counts kept them in score_buckets: count once from the
  // scores, under a lock so that servers starting together do not both count. Copying the
  // scores of an older SQLite file to their new table goes under the same lock, with the check
  // of their players off (they are the rows that were there; DROP TABLE would otherwise delete
  // the old rows one by one, checking each).
  const bool sqlite = dialect == SqlDialect::Sqlite;
  if (sqlite) db.ExecScript("PRAGMA foreign_keys=OFF");
  // IMMEDIATE takes SQLite's write lock at once, before the checks below read anything. A server
  // that gets it second therefore sees the first one's finished work and skips it.
  db.ExecScript(sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
  try {
    // Held until the transaction ends, so both COMMIT and ROLLBACK release it.
    if (!sqlite) db.Exec("SELECT pg_advisory_xact_lock(876502)");
    // Here pk is the column's place in the primary key, counted from 1. In the old key (board,
    // user_id) board has 1 and the table is copied; in the new key (user_id, board) it has 2 and
    // no row is found.
    if (sqlite &&
        !db.Exec("SELECT 1 FROM pragma_table_info('scores') WHERE pk = 1 AND name = 'board'").rows.empty()) {
      db.ExecScript(kSqliteScoresByPlayer);
    }
    // Counts only when there are scores but no counts, so neither a new database nor one already
    // counted does the work. It follows the copying, so it reads the scores from their final
    // table. The condition "true" takes in all boards.
    if (db.Exec("SELECT 1 FROM rank_counts LIMIT 1").rows.empty() &&
        !db.Exec("SELECT 1 FROM scores LIMIT 1").rows.empty()) {
      RebuildCounts(db, "true", shards);
    }
    // Dropped in the same transaction as the count, so a failure brings the old tables back along
    // with the rest.
    db.ExecScript("DROP TABLE IF EXISTS score_counts; DROP TABLE IF EXISTS score_buckets");
    db.ExecScript("COMMIT");
  } catch (...) {
    // A failing ROLLBACK is swallowed so that the caller gets the error that caused it.
    try {
      db.ExecScript("ROLLBACK");
    } catch (...) {
    }
    // The setting belongs to the session, not the transaction: without this line the session would
    // go on without foreign key checks.
    if (sqlite) db.ExecScript("PRAGMA foreign_keys=ON");
    throw;
  }
  if (sqlite) db.ExecScript("PRAGMA foreign_keys=ON");
  if (sqlite) {
    // Marked only after the commit: a start that failed earlier leaves an unmarked file unmarked,
    // and the next CheckSchema knows it by its tables.
    db.ExecScript("PRAGMA application_id=" + std::to_string(kApplicationId) +
                  "; PRAGMA user_version=" + std::to_string(kSchemaVersion));
  }
}

}  // namespace server
