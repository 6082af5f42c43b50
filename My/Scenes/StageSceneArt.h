#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/render/Texture.h"

// Pictures painted once for the stage scenes: the court floor, the basketballs, the backboard
// and the signs around the court.
namespace stage_art {

struct CourtColors {
  glm::vec3 wood;    // the boards of the floor
  glm::vec3 paint;   // the key under the hoop
  glm::vec3 lines;   // court lines
  glm::vec3 accent;  // the launcher, the frame of the board, the side stands
  glm::vec3 sky;     // the camera's clear colour above the wall
  glm::vec3 light;   // sunlight colour
  glm::vec3 ambient;
  float lightIntensity;
};
// Stage types A … F each have their own court.
const CourtColors& ColorsFor(int stageType);

// Each look is painted once and shared by every scene that shows it at the same time.
engine::TexturePtr CourtTexture(const CourtColors& colors);
engine::TexturePtr BallTexture(bool colorBall);
engine::TexturePtr BackboardTexture(const CourtColors& colors);
// Starts painting the court and board of these colours on workers for a scene not built yet;
// they are kept until that scene asks for them.
void PaintAhead(const CourtColors& colors);
// A sign with a caption on a coloured plate; without fonts (a bare test engine) the plate only.
engine::TexturePtr SignTexture(const std::string& caption, glm::vec3 plate, glm::vec3 ink, int width,
                               int height);
// A HOOP-9 board: the court's frame around a big number.
engine::TexturePtr NumberedBoardTexture(const CourtColors& colors, int number);

// The painters behind them, a new picture every call (tests compare the two).
engine::TexturePtr PaintCourt(const CourtColors& colors);
engine::TexturePtr PaintBall(bool colorBall);
engine::TexturePtr PaintBackboard(const CourtColors& colors);
engine::TexturePtr PaintSign(const std::string& caption, glm::vec3 plate, glm::vec3 ink, int width,
                             int height);
engine::TexturePtr PaintNumberedBoard(const CourtColors& colors, int number);

}  // namespace stage_art
