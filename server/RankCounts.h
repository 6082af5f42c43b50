#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "server/SqlConnection.h"

namespace server {

// Ranks come from rank_counts: for each score range at eight levels (score >> 4, >> 8, ...,
// >> 32) one row that counts the players above each of its sixteen sub-ranges. "How many
// players scored higher" adds one value of one row per level, so it reads eight rows whatever
// the number of players, instead of counting every row above the player; and a score post
// changes at most eight rows per board, most of them shared with other posts, of which only
// the first level's lie at random places.
//
// A count row covers the scores of one range (score >> shift) at one of eight levels, shifts 4,
// 8, ..., 32, which cover every non-negative 32-bit score; its sixteen sub-ranges are the
// ranges of the level below (the last holds single scores). Column a<j> counts the players in
// sub-ranges j to 15 (a0 would be them all, which no rank needs).
inline constexpr int kBucketLevels = 8;
inline constexpr int kBucketBits = 4;
inline constexpr int kSubRanges = 1 << kBucketBits;

// Changes to rank_counts by (board, level, range, shard): players joining (+) or leaving (-)
// each of the range's sixteen sub-ranges.
using BucketDeltas = std::map<std::tuple<int, int, std::int64_t, int>, std::array<std::int64_t, kSubRanges>>;

// "a1 <type> NOT NULL DEFAULT 0, ..., a15 ...": the count columns, for the schema.
std::string CountColumnsSql(const std::string& type);

// A player with `score` on `board` joins (+1) or leaves (-1) the counts of copy `shard`.
void AddToBuckets(BucketDeltas& deltas, int board, std::int32_t score, int shard, std::int64_t delta);
void AddDeltas(BucketDeltas& into, const BucketDeltas& from);

// Writes the changes into rank_counts, in key order (two transactions touching the same rows
// lock them in the same order and cannot deadlock). `oneWriter`: nothing else writes the table
// meanwhile (SQLite), so an update that finds no row may be followed by a plain insert.
void ApplyBuckets(SqlConnection& db, const BucketDeltas& deltas, bool oneWriter);

// The players above `score` on a board, from one row per level: the statement and its values
// ($1 the board, then the range of each level and the score's sub-range in it).
const std::string& CountHigherSql();
std::vector<SqlValue> CountHigherParams(int board, std::int32_t score);

// A player's score, its time and the players above it ($1 the board, $2 the player).
const std::string& StandingSql();

// Counts again from the scores of the boards `boards` (an SQL condition on scores.board),
// in `shards` copies by user id.
void RebuildCounts(SqlConnection& db, const std::string& boards, int shards);

}  // namespace server
