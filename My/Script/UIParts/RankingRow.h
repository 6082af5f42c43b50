#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace engine {
class Text;
class UiImage;
}  // namespace engine

// One row of a leaderboard list: the rank, the name and the score, all in one colour; the
// player's own row wears a tag.
class RankingRow : public engine::Component {
 public:
  engine::Ref<engine::Text> textRank;
  engine::Ref<engine::Text> textPlayerName;
  engine::Ref<engine::Text> textScore;
  // The row's plate and the badge behind the rank (the top three wear medal colours).
  engine::Ref<engine::UiImage> imagePlate;
  engine::Ref<engine::UiImage> imageRankBadge;
  // The "YOU" tag of the player's own row, before the name, which then starts after it.
  engine::Ref<engine::GameObject> objTagMine;
  float tagWidth = 0.0f;
  float nameLeft = 0.0f, nameRight = 0.0f;  // the name's column on the plate (canvas units)
  int rank = 0;
  std::string playerName;
  int score = 0;
  glm::vec4 colorText{1.0f};
  bool isMine = false;
  bool isStarted = false;

  void Awake() override;
  void SetValues(int rank, const std::string& playerName, int score, glm::vec4 colorText);
  void SetPlayerName(const std::string& playerName);
  // The player's own row stands out from the others by its plate too.
  void SetMine(bool mine);
  void Draw();
};
