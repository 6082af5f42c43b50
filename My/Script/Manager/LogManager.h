#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/DateTime.h"

// The statements of the play log, kept in one place so that the packaged empty database is made
// from the very same tables the game creates.
namespace LogSql {
inline constexpr const char* CreateCourseRecord =
    "CREATE TABLE IF NOT EXISTS t_course_record (seq INTEGER PRIMARY KEY AUTOINCREMENT, course_number "
    "INTEGER , "
    "start_ymd INTEGER , start_hms INTEGER , end_ymd INTEGER , end_hms INTEGER , retry_cnt INTEGER);";
inline constexpr const char* CreateStageRecord =
    "CREATE TABLE IF NOT EXISTS t_stage_record (seq INTEGER PRIMARY KEY AUTOINCREMENT, course_seq INTEGER , "
    "course_number INTEGER , is_training INTEGER , stage INTEGER , stage_type INTEGER , time_sec INTEGER , "
    "base_score INTEGER , score INTEGER , shots INTEGER , goals INTEGER , swishes INTEGER , max_combo "
    "INTEGER , "
    "max_1sh_pt INTEGER , game_start_ymd INTEGER , game_start_hms INTEGER , game_end_ymd INTEGER , "
    "game_end_hms INTEGER , is_retry_end INTEGER , is_retire_end INTEGER);";
inline constexpr const char* CreateTicketLog =
    "CREATE TABLE IF NOT EXISTS t_ticket_log (seq INTEGER PRIMARY KEY AUTOINCREMENT,ymd INTEGER , hms "
    "INTEGER , "
    "num_tickets INTEGER , kind INTEGER);";
inline constexpr const char* InsertCourseRecord =
    "INSERT INTO t_course_record (course_number, start_ymd, start_hms, end_ymd, end_hms, retry_cnt) VALUES "
    "(:course_number, :start_ymd, :start_hms, :end_ymd, :end_hms, :retry_cnt);";
inline constexpr const char* SelectMaxCourseSeq = "SELECT MAX(seq) AS seq FROM t_course_record;";
inline constexpr const char* UpdateCourseRecordEnd =
    "UPDATE t_course_record SET end_ymd = :end_ymd, end_hms = :end_hms, retry_cnt = :retry_cnt WHERE seq = "
    ":seq;";
inline constexpr const char* UpdateCourseRecordClearEnd =
    "UPDATE t_course_record SET end_ymd = 0, end_hms = 0 WHERE seq = :seq;";
inline constexpr const char* InsertStageRecord =
    "INSERT INTO t_stage_record (course_seq, course_number, is_training, stage, stage_type, time_sec, "
    "base_score, "
    "score, shots, goals, swishes, max_combo, max_1sh_pt, game_start_ymd, game_start_hms, game_end_ymd, "
    "game_end_hms, is_retry_end, is_retire_end) VALUES (:course_seq, :course_number, :is_training, :stage, "
    ":stage_type, :time_sec, :base_score, :score, :shots, :goals, :swishes, :max_combo, :max_1sh_pt, "
    ":game_start_ymd, :game_start_hms, :game_end_ymd, :game_end_hms, :is_retry_end, :is_retire_end);";
inline constexpr const char* InsertTicketLog =
    "INSERT INTO t_ticket_log (ymd, hms, num_tickets, kind) VALUES (:ymd, :hms, :num_tickets, :kind);";
inline constexpr const char* DropCourseRecord = "DROP TABLE t_course_record;";
inline constexpr const char* DropStageRecord = "DROP TABLE t_stage_record;";
}  // namespace LogSql

// The local play log of courses, stages and ticket gains. Nothing reads it back and nothing
// waits for it: every failure is logged to the console and the game goes on.
class LogManager : public engine::Component {
 public:
  // The log is written through the platform's writer: in a run with a window on its thread, so
  // that the synced commits never hold up a frame (a stage's first and last frames wrote rows).
  ~LogManager() override;
  // Waits until every write asked for so far is in the file.
  void Flush();

  static constexpr const char* LogDataFilename = "ldata";
  // Ticket-log kinds.
  static constexpr int TicketKindTimeGift = 1;
  static constexpr int TicketKindCourseRankBonus = 2;
  static constexpr int TicketKindCourseExtraOrHoopsRankBonus = 3;
  static constexpr int TicketKindHoopsExtra = 4;

  // seq of the course row of the run being played; 0 until this run of the app wrote one. The
  // writes set it on the writer's thread; this waits for those asked for so far. Main thread only.
  int courseSeq();

  void CreateLogDataTables();
  void InsertOrUpdateCourseRecord(int courseNumber, bool isEnd, int retryCnt);
  // A stage retry from the result reopens the run's course row.
  void UpdateCourseRecoreClearEndDt();
  void InsertStageRecord(int timeSec, int score, int shots, int goals, int swishes, int maxCombo,
                         int max1shPt, engine::DateTime gameStart, bool isRetryEnd, bool isRetireEnd);
  void InsertTicketLog(int numOfTickets, int kind);
  // The ticket log stays.
  void DropTableCourseAndStageRecords();

  // 2025-12-18 → 251218; 15:04:05 → 150405.
  static int EncodeYmd(engine::DateTime t);
  static int EncodeHms(engine::DateTime t);

 private:
  // Runs `write` (statements only: the game's state and the clock are read by the caller) now, or
  // after the writes before it on the writer's thread.
  void Write(const char* what, std::function<void()> write);

  // Touched only by the writes, on the writer's thread (in the caller for an inline writer).
  int courseSeq_ = 0;
};
