/*
 * Lists the screens and states the application can be in and turns each one into a fixed text. The
 * names are spelled out by hand, so a new phase needs a case in the switch as well.
 */
#pragma once

// What the application is showing. Only its identity matters; it is never stored or sent.
enum class GamePhase {
  Launch,
  Title,
  Settings,
  SelectCourse,
  Game,
  GamePause,
  GameResult,
  Ranking,
  SelectTraining,
  TovrinWall,
  CannotPlay,
};

inline const char* GamePhaseName(GamePhase phase) {
  switch (phase) {
    case GamePhase::Launch: return "Launch";
    case GamePhase::Title: return "Title";
    case GamePhase::Settings: return "Settings";
    case GamePhase::SelectCourse: return "SelectCourse";
    case GamePhase::Game: return "Game";
    case GamePhase::GamePause: return "GamePause";
    case GamePhase::GameResult: return "GameResult";
    case GamePhase::Ranking: return "Ranking";
    case GamePhase::SelectTraining: return "SelectTraining";
    case GamePhase::TovrinWall: return "TovrinWall";
    case GamePhase::CannotPlay: return "CannotPlay";
  }
  // Only a value outside the enumerators gets here; it still yields a printable text, never null.
  return "?";
}
