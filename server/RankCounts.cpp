#include "server/RankCounts.h"

namespace server {
namespace {

constexpr int LevelShift(int k) {
  return (k + 1) * kBucketBits;
}

// The range of a level, and the sub-range in it, as SQL on an integer expression. Shifted as
// 64 bits: a 32-bit integer shifted by 32 is not 0 everywhere.
std::string RangeSql(const std::string& score, int k) {
  return "(CAST(" + score + " AS BIGINT) >> " + std::to_string(LevelShift(k)) + ")";
}
std::string SubRangeSql(const std::string& score, int k) {
  return "((CAST(" + score + " AS BIGINT) >> " + std::to_string(LevelShift(k) - kBucketBits) + ") & " +
         std::to_string(kSubRanges - 1) + ")";
}

// The players of a count row above sub-range `sub` (an SQL expression), from its columns.
std::string AboveSql(const std::string& sub) {
  std::string sql = "CASE " + sub;
  for (int j = 1; j < kSubRanges; ++j)
    sql += " WHEN " + std::to_string(j - 1) + " THEN a" + std::to_string(j);
  return sql + " ELSE 0 END";
}

// (players above the score in its range at the first level) + (the second) + ... as one
// statement: $1 is the board, $2k and $2k+1 the range of level k and the score's sub-range in it.
std::string BuildCountHigherSql() {
  std::string sql = "SELECT CAST(";
  for (int k = 0; k < kBucketLevels; ++k) {
    if (k) sql += " + ";
    sql += "(SELECT COALESCE(SUM(" + AboveSql("CAST($" + std::to_string(3 + 2 * k) + " AS INTEGER)") +
           "), 0) FROM rank_counts WHERE board = $1 AND lvl = " + std::to_string(LevelShift(k)) +
           " AND bucket = $" + std::to_string(2 + 2 * k) + ")";
  }
  return sql + " AS BIGINT)";
}

// The same sum with the ranges taken from the player's stored score.
std::string BuildStandingSql() {
  std::string sql = "SELECT s.score, s.reached_at, CAST(";
  for (int k = 0; k < kBucketLevels; ++k) {
    if (k) sql += " + ";
    sql += "(SELECT COALESCE(SUM(" + AboveSql(SubRangeSql("s.score", k)) +
           "), 0) FROM rank_counts c WHERE c.board = $1 AND c.lvl = " + std::to_string(LevelShift(k)) +
           " AND c.bucket = " + RangeSql("s.score", k) + ")";
  }
  return sql + " AS BIGINT) FROM scores s WHERE s.board = $1 AND s.user_id = $2";
}

// The changes of one count row ($1-$4 its key, $5.. the changes of a1..): added to the row,
// which `upsert` makes when missing; without it the statement changes nothing then.
std::string BuildApplyCountsSql(bool upsert) {
  std::string columns, values, sums;
  for (int j = 1; j < kSubRanges; ++j) {
    const std::string a = "a" + std::to_string(j);
    columns += ", " + a;
    values += ", $" + std::to_string(4 + j);
    sums += std::string(j > 1 ? ", " : "") + a + " = rank_counts." + a +
            (upsert ? " + excluded." + a : " + $" + std::to_string(4 + j));
  }
  if (!upsert) {
    return "UPDATE rank_counts SET " + sums + " WHERE board = $1 AND lvl = $2 AND bucket = $3 AND shard = $4";
  }
  return "INSERT INTO rank_counts(board, lvl, bucket, shard" + columns + ") VALUES($1, $2, $3, $4" + values +
         ") ON CONFLICT(board, lvl, bucket, shard) DO UPDATE SET " + sums;
}

const std::string kUpsertCountsSql = BuildApplyCountsSql(true);
const std::string kUpdateCountsSql = BuildApplyCountsSql(false);

}  // namespace

std::string CountColumnsSql(const std::string& type) {
  std::string sql;
  for (int j = 1; j < kSubRanges; ++j) sql += "a" + std::to_string(j) + " " + type + " NOT NULL DEFAULT 0, ";
  return sql;
}

void AddToBuckets(BucketDeltas& deltas, int board, std::int32_t score, int shard, std::int64_t delta) {
  for (int k = 0; k < kBucketLevels; ++k) {
    const int shift = LevelShift(k);
    const auto sub = static_cast<std::size_t>((static_cast<std::int64_t>(score) >> (shift - kBucketBits)) &
                                              (kSubRanges - 1));
    deltas[{board, shift, static_cast<std::int64_t>(score) >> shift, shard}][sub] += delta;
  }
}

void AddDeltas(BucketDeltas& into, const BucketDeltas& from) {
  for (const auto& [key, change] : from) {
    auto& sum = into[key];
    for (int i = 0; i < kSubRanges; ++i) sum[i] += change[i];
  }
}

// A row whose counts do not change is not written: a player moving within the lowest sub-range
// of a range (or leaving or joining it) changes no count of that range.
//
// With one writer nothing can make the row between an update that finds none and the insert
// after it; for the rows that exist, which are most, that is one lookup instead of the two of
// an insert that conflicts and then updates.
void ApplyBuckets(SqlConnection& db, const BucketDeltas& deltas, bool oneWriter) {
  std::vector<SqlValue> params(4 + kSubRanges - 1);
  for (const auto& [key, change] : deltas) {
    auto [board, lvl, bucket, shard] = key;
    params[0] = std::int64_t{board};
    params[1] = std::int64_t{lvl};
    params[2] = bucket;
    params[3] = std::int64_t{shard};
    std::int64_t above = 0;
    bool changed = false;
    for (int j = kSubRanges - 1; j >= 1; --j) {
      above += change[j];
      params[3 + j] = above;
      changed = changed || above != 0;
    }
    if (!changed) continue;
    if (!oneWriter || db.Exec(kUpdateCountsSql, params).changes == 0) db.Exec(kUpsertCountsSql, params);
  }
}

const std::string& CountHigherSql() {
  static const std::string sql = BuildCountHigherSql();
  return sql;
}

std::vector<SqlValue> CountHigherParams(int board, std::int32_t score) {
  std::vector<SqlValue> params{std::int64_t{board}};
  for (int k = 0; k < kBucketLevels; ++k) {
    const int shift = LevelShift(k);
    params.emplace_back(static_cast<std::int64_t>(score) >> shift);  // the range of this level
    params.emplace_back((static_cast<std::int64_t>(score) >> (shift - kBucketBits)) &
                        (kSubRanges - 1));  // ... and the score's sub-range in it
  }
  return params;
}

const std::string& StandingSql() {
  static const std::string sql = BuildStandingSql();
  return sql;
}

void RebuildCounts(SqlConnection& db, const std::string& boards, int shards) {
  db.ExecScript("DELETE FROM rank_counts WHERE " + boards);
  const std::string shard = "user_id % " + std::to_string(shards);
  for (int k = 0; k < kBucketLevels; ++k) {
    const std::string range = RangeSql("score", k), sub = SubRangeSql("score", k);
    std::string columns, counts;
    for (int j = 1; j < kSubRanges; ++j) {
      columns += ", a" + std::to_string(j);
      counts += ", SUM(CASE WHEN sub >= " + std::to_string(j) + " THEN n ELSE 0 END)";
    }
    // The players of each sub-range first, then the sums over them. Ranges whose players all
    // sit in their lowest sub-range count no one above anyone and get no row.
    db.ExecScript("INSERT INTO rank_counts(board, lvl, bucket, shard" + columns + ") SELECT board, " +
                  std::to_string(LevelShift(k)) + ", bucket, shard" + counts + " FROM (SELECT board, " +
                  range + " AS bucket, " + sub + " AS sub, " + shard +
                  " AS shard, COUNT(*) AS n FROM scores WHERE " + boards + " GROUP BY board, " + range +
                  ", " + sub + ", " + shard + ") AS subs GROUP BY board, bucket, shard HAVING MAX(sub) > 0");
  }
}

}  // namespace server
